#pragma once

// Registers the interfaces "ToolSelectViewController" and
// "ToolSelectTabViewController" (once; later calls do nothing).
void registerToolSelectInterfaces();
