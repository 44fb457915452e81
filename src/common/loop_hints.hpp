// Loop hints of the hot loops, spelled for the compiler that builds them.
//
// KX_IVDEP stands before a loop whose iterations do not depend on each other through memory (no
// store of one iteration is read or written by another, although the planes it reads and writes
// come in as plain pointers), so that the compiler may vectorise it without checking for overlap
// at run time. GCC takes it as `#pragma GCC ivdep`. Clang's form of the assertion also demands
// the vectorisation and warns about every such loop that it then leaves scalar, which depends on
// its version; there the hint is empty and clang checks the overlap itself.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#define KX_IVDEP _Pragma("GCC ivdep")
#else
#define KX_IVDEP
#endif
