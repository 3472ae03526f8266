#pragma once
// Module start-up and shutdown.

namespace urllabel {

// Runs once per process: registers the hand cursor, creates UrlBase and
// registers TUrlLabel with the class registry. Later calls do nothing.
void InitializeModule();
// Frees UrlBase, then releases the link tables. Runs once.
void FinalizeModule();
// Whether the hand cursor has been registered in this process.
bool HandCursorRegistered();

}  // namespace urllabel
