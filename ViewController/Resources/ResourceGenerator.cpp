// Makes the client's images and sounds at build time, and the resource collection
// file that lists them under the names the screens use:
//   ombrel-resource-generator OUTPUT_FOLDER
// writes OUTPUT_FOLDER/images/*.png, OUTPUT_FOLDER/sounds/*.wav and
// OUTPUT_FOLDER/ombrel_resources.qrc. Nothing is taken from elsewhere.

#include "ViewController/Resources/ImageArtwork.h"
#include "ViewController/Resources/SoundArtwork.h"
#include "platform/audio/WavFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace ombrel::tools {
namespace {

// Draws and saves the images one by one, adding an entry to `collection` after each save. The
// first failure ends the loop with the earlier entries still in the listing, so run() must give up
// on false.
bool writeImages(const QDir& folder, QTextStream& collection) {
    for (const ImageArtwork& artwork : imageArtworks()) {
        QString path = folder.filePath("images/" + artwork.fileName);
        if (!artwork.draw().save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
        // The alias is the name looked up at run time; the text inside the element is the path on
        // disk, relative to the collection file. The name is escaped because a quote or `&` would
        // break the XML attribute.
        collection << "    <file alias=\"images/" << artwork.name.toHtmlEscaped() << "\">images/"
                   << artwork.fileName << "</file>\n";
    }
    return true;
}

bool writeSounds(const QDir& folder, QTextStream& collection) {
    for (const SoundArtwork& artwork : soundArtworks()) {
        // The name gets ".wav" both on disk and in the alias, which is the path
        // soundResourcePath() builds from the bare name.
        QString fileName = QString::fromStdString(artwork.name) + ".wav";
        QString path = folder.filePath("sounds/" + fileName);
        std::vector<std::int16_t> samples = artwork.synthesize();
        platform::audio::WavFileWriter writer;
        platform::Error error;
        if (!writer.open(path.toStdString(), kSoundSampleRate, 1, &error)) {
            std::fprintf(stderr, "%s\n", error.description.c_str());
            return false;
        }
        writer.write(samples.data(), samples.size());
        writer.close();
        collection << "    <file alias=\"sounds/" << fileName << "\">sounds/" << fileName
                   << "</file>\n";
    }
    return true;
}

// Returns the exit code. The folders come first because saving a file does not create them, and
// the collection comes last, once the files it lists have been made.
int run(const QString& output) {
    QDir folder(output);
    if (!folder.mkpath("images") || !folder.mkpath("sounds")) {
        std::fprintf(stderr, "cannot make the folders under %s\n", qPrintable(output));
        return 1;
    }
    QString listing;
    QTextStream collection(&listing);
    collection << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    if (!writeImages(folder, collection) || !writeSounds(folder, collection)) {
        return 1;
    }
    collection << "</qresource>\n</RCC>\n";
    collection.flush();

    // QSaveFile puts the new file in place only at commit(), so a failure before that leaves an
    // earlier collection as it was.
    QSaveFile file(folder.filePath("ombrel_resources.qrc"));
    if (!file.open(QIODevice::WriteOnly) || file.write(listing.toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "cannot write the resource collection under %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace ombrel::tools

int main(int argc, char** argv) {
    // A wrong call exits with 2, which tells it apart from a failed run, 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    return ombrel::tools::run(QString::fromLocal8Bit(argv[1]));
}
