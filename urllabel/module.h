#pragma once
#include "urllabel/export.h"
// Module start-up and shutdown.

namespace urllabel {

// Fills the link tables, registers the hand cursor, creates UrlBase and
// registers TUrlLabel with the class registry. Calls while initialised do
// nothing; after FinalizeModule it starts again, as a module loaded anew.
// A host that loads the module with the module loader has this done for it.
URLLABEL_EXPORT void InitializeModule();
// Unregisters TUrlLabel, frees UrlBase, then releases the link tables. Calls
// while not initialised do nothing.
URLLABEL_EXPORT void FinalizeModule();

// The module, initialised for the life of the object: a program that links
// the module holds one in main, before any form of links is made, and lets
// it go after the last is freed.
class TModule {
 public:
  TModule() { InitializeModule(); }
  ~TModule() { FinalizeModule(); }
  TModule(const TModule&) = delete;
  TModule& operator=(const TModule&) = delete;
};

}  // namespace urllabel
