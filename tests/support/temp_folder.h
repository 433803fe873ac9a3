// A fresh folder under the system's temporary folder, removed with everything in it.
#pragma once

#include <string>

// Names the folder that a test program's temporary folders are made in: set by the program's
// main() to a folder of its own, and inherited by the processes it starts.
constexpr char kScratchVariable[] = "LEXORA_TEST_SCRATCH";

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::wstring WideFile(const std::string& name) const;

private:
    std::string path_;
};

// Ends a child process at once (no destructors, no exit handlers: what it shares with its
// parent stays untouched), after removing the temporary folders it made itself.
[[noreturn]] void ExitRemovingTempFolders(int code);
