#pragma once
// What the framework's libraries export. They are built with hidden symbol
// visibility: only what carries this mark (classes, functions, objects of the
// installed headers) is part of their binary interface.

#define VCL_EXPORT __attribute__((visibility("default")))
