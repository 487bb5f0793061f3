#include <QApplication>
#include <cstdio>

#include "ClientWindow.hpp"

int main(int argc, char** argv) {
    // Qt 6.4 connects to the accessibility bus named by AT_SPI_BUS_ADDRESS but then never
    // registers its windows there; found through the session bus instead, it does.
    qunsetenv("AT_SPI_BUS_ADDRESS");
    QApplication application(argc, argv);
    parlo::test::ClientWindow window;
    window.resize(400, 80);
    window.show();
    window.activateWindow();
    std::printf("ready %llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
    return QApplication::exec();
}
