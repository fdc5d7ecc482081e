/*
 * Builds one page that shows the token picker in four states, one below the other, and registers
 * it under a single name. The registry gets the building function itself, so no widget exists
 * until an entry is made. Each picker takes the page as its parent, and the caller then fills it
 * with sample contacts.
 */
#include "ViewController/Contacts/TokensView.h"
#include "ViewController/Gallery/GalleryPage.h"
#include "ViewController/Gallery/ScreenshotRegistry.h"
#include "core/model/Contact.h"

#include <memory>
#include <string>
#include <vector>

namespace ombrel::ui {
namespace {

// Only the nickname of each contact is set; the order of the names is kept.
TokensView::Contacts contacts(const std::vector<std::string>& nickNames) {
    TokensView::Contacts made;
    for (const auto& nickName : nickNames) {
        auto contact = std::make_shared<Contact>();
        contact->setNickName(nickName);
        made.push_back(std::move(contact));
    }
    return made;
}

// Returned so that the caller can set the contacts once the frame and the input mode are in place.
TokensView* picker(GalleryPage& page, const QRect& frame, bool acceptInput) {
    auto* made = new TokensView(&page);
    made->setGeometry(frame);
    made->setBIsEditable(true);
    made->setBAcceptInput(acceptInput);
    return made;
}

std::unique_ptr<QWidget> tokens() {
    auto page = std::make_unique<GalleryPage>(560, 330);
    page->heading("TokensView: the token contact picker", 16, 12);

    // Each picker stands 20 below its caption and leaves 24 free on the right: 560 - (16 + 520).
    page->caption("in one row, as the contact list's selection", 16, 44, 400);
    picker(*page, QRect(16, 64, 520, 28), false)
        ->setDatas(contacts({"Ada Lovelace", "Alan Turing", "Grace Hopper"}));

    page->caption("in two rows", 16, 108, 400);
    // The height of 56 is twice that of the one-row pickers, which makes room for the second row.
    picker(*page, QRect(16, 128, 520, 56), false)
        ->setDatas(contacts({"Ada Lovelace", "Alan Turing", "Grace Hopper", "Edsger Dijkstra",
                             "Barbara Liskov", "Donald Knuth"}));

    page->caption("with the input token, as the scheduling form's recipients", 16, 200, 400);
    picker(*page, QRect(16, 220, 520, 28), true)
        ->setDatas(contacts({"Ada Lovelace", "grace@example.org"}));

    page->caption("only the input token, with the import hub's placeholder", 16, 264, 400);
    TokensView* addresses = picker(*page, QRect(16, 284, 520, 28), true);
    addresses->setDatas();
    addresses->setPlaceHolder("Enter emails addresses");
    return page;
}

}  // namespace

void registerTokensGallery(ScreenshotRegistry& registry) {
    registry.add("contacts-tokens", "TokensView in one row, in two rows, and with the input token",
                 tokens);
}

}  // namespace ombrel::ui
