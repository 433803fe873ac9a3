// main() of every test program: GoogleTest inside a QApplication, so that widget tests and
// plain tests share one program. Death tests fork, which a running Qt tolerates best with
// the "threadsafe" style.
#include <QApplication>
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // the C library formats numbers with a point
    return RUN_ALL_TESTS();
}
