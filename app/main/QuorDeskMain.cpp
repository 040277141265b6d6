// The program's entry: the framework's standard start with the program object.
#include "app/MyApp.h"

wxIMPLEMENT_APP(MyApp);
