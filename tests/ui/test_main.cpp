// Widget tests need one QApplication for the whole run, on the offscreen platform.
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    InitResources();
    return RUN_ALL_TESTS();
}
