#include "app/startup.h"
#include "platform/adoce/adoce.h"
#include "platform/win/entry.h"
#include "platform/win/single_instance.h"

int main(int argc, char** argv) {
    adoce::SetFileOpening(win::NoteDataFile); // one running copy per data file
    return win::RunProgram(argc, argv, WinMain);
}
