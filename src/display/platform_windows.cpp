#include <malloc.h>

#include "display/platform.h"

bool DisplayReachable() { return true; }

// The C runtime's own call for it: releases the heap's unused pages.
void ReturnFreeHeap() { _heapmin(); }
