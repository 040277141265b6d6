// The hot keys the value-history graphs ship with; both graphs share them under "QuorGraphWidgetAgg".
#pragma once

#include "hotkeys/HotKeyManager.h"
#include "hotkeys/HotkeyHelper.h"

/// Registers the graphs' shipped profile (target "Value history graph").
void RegisterGraphHotKeys();
