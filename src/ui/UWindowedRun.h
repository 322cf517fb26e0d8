// Starts the windows of the program and runs them until the main window closes.
#pragma once

int RunWindowedProgram(int argc, char** argv);
