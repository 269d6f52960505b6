// Measuring text needs fonts and the drop-downs need windows, so the tests run under an offscreen
// Qt application (unless "-platform xcb" asks for an X server) with a fixed font and the fake clock.
#include "harness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    ui::SetClock(&uitest::FakeClock());
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
