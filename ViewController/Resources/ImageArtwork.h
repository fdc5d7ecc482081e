#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

namespace ombrel::tools {

// One image of the client, drawn here: `name` is the name the screens look it up by.
struct ImageArtwork {
    QString name;
    QString fileName;
    std::function<QImage()> draw;
};

std::vector<ImageArtwork> imageArtworks();

}  // namespace ombrel::tools
