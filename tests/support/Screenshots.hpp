#ifndef PARLO_TESTS_SUPPORT_SCREENSHOTS_HPP
#define PARLO_TESTS_SUPPORT_SCREENSHOTS_HPP

#include <QImage>
#include <QPixmap>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "tests/client/TestClientPath.hpp"

namespace parlo::test {

// Saves a picture of a window as build/screenshots/<name>.png, so anyone can look at what the
// tests showed.
inline void saveScreenshot(const QImage& image, std::string_view name) {
    const std::filesystem::path folder = kScreenshotFolder;
    std::filesystem::create_directories(folder);
    const auto file = folder / (std::string(name) + ".png");
    if (image.isNull() || !image.save(QString::fromStdString(file.string()), "PNG")) {
        throw std::runtime_error("cannot save the screenshot " + file.string());
    }
}

inline void saveScreenshot(const QPixmap& pixmap, std::string_view name) {
    saveScreenshot(pixmap.toImage(), name);
}

}  // namespace parlo::test

#endif
