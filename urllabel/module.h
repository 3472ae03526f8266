#pragma once
// Module start-up and shutdown.

namespace urllabel {

// Fills the link tables, registers the hand cursor, creates UrlBase and
// registers TUrlLabel with the class registry. Calls while initialised do
// nothing; after FinalizeModule it starts again, as a module loaded anew.
void InitializeModule();
// Unregisters TUrlLabel, frees UrlBase, then releases the link tables. Calls
// while not initialised do nothing.
void FinalizeModule();
// Whether the hand cursor has been registered in this process.
bool HandCursorRegistered();

}  // namespace urllabel
