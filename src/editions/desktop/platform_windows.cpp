#include <malloc.h>

#include <SFML/System/Sleep.hpp>

#include "display/platform.h"

bool DisplayReachable() { return true; }

// Never shown: a Windows session always has its desktop.
std::string DisplayUnreachableText() { return "cannot open the desktop"; }

// The C runtime's own call for it: releases the heap's unused pages.
void ReturnFreeHeap() { _heapmin(); }

void SleepMilliseconds(int ms) { sf::sleep(sf::milliseconds(ms)); }
