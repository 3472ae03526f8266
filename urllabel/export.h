#pragma once
// What the link module exports. It is built with hidden symbol visibility:
// only what carries this mark (the classes, functions and objects of its
// installed headers) is part of its binary interface.

#define URLLABEL_EXPORT __attribute__((visibility("default")))
