#pragma once

// Registers the keypad's interface file with ui::Nib (once; later calls do
// nothing). Its owner must be a VTNumericKeyboardWithControlsViewController.
void registerNumericalKeyboardWithFields();
