#pragma once

// Marks the classes and functions that Pelk.dll exports; the main program and
// the tests see the same declarations as imports.
#if defined(PELK_BUILDING_DLL)
#define PELK_API __declspec(dllexport)
#else
#define PELK_API __declspec(dllimport)
#endif
