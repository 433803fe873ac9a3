// main() of every test program: GoogleTest inside a QApplication, so that widget tests and
// plain tests share one program. Death tests fork, which a running Qt tolerates best with
// the "threadsafe" style.
#include "platform/win_test/test_hook.h"
#include "tests/support/temp_folder.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "xcb" && qgetenv("DISPLAY").isEmpty()) {
        std::fprintf(stderr, "No X display: the tests on a real display are skipped.\n");
        return 77; // ctest's skip code for these runs
    }
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? "offscreen" : platform);
    // Every temporary folder of this run, and of the processes it starts, is made in one folder
    // that goes when the program ends: a child that ends without its destructors (a death test,
    // a kill) leaves nothing in the system's temporary folder. Others may pass through it to a
    // folder handed to the unprivileged user.
    const TempFolder scratch;
    ::chmod(scratch.Path().c_str(), 0711);
    ::setenv(kScratchVariable, scratch.Path().c_str(), 1);
    // Preferences the tests make (zoom, geometry, sort) never reach the user's own, and every
    // run starts as a first start; a test that needs its own folder sets its own.
    const std::string configHome = scratch.File("config");
    ::mkdir(configHome.c_str(), 0700);
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    // Without a login session Qt would make its runtime folder in the system's temporary one.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string runtime = scratch.File("runtime");
        ::mkdir(runtime.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    QApplication application(argc, argv);
    win::test::RunUnattended();
    std::setlocale(LC_NUMERIC, "C"); // the C library formats numbers with a point
    return RUN_ALL_TESTS();
}
