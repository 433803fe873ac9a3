/*
 * Hands WinMain to win::RunProgram and exits with its result.
 */
#include "app/startup.h"
#include "platform/win/entry.h"

int main(int argc, char** argv) {
    return win::RunProgram(argc, argv, WinMain);
}
