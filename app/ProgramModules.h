// What the running program puts together before its main window opens: the gauges, table editors and the
// descriptor editor in the widget factories, and the log histories the central controller keeps.
#pragma once

class MultiGraphDescManager;

/// Fills the widget factories' creator tables and the controller's module hooks; a second call changes
/// nothing.
void InstallProgramModules();

/// The log graphs' descriptor profiles; they live as long as the program.
MultiGraphDescManager& LogGraphProfiles();
