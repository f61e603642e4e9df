#pragma once
// The about box: the program icon drawn large, a text from the language module, the part number
// with the version, and the program's notice line. It closes through the system's default
// handling of OK, Escape and the close box.
#include <cstdint>
#include <string_view>

#include "fw_identity.h"
#include "platform/dialog.h"
#include "platform/text_loader.h"
#include "ui/BigIcon.h"

class CAboutBox {
public:
    static constexpr std::uint32_t kTemplateId = 101;
    static constexpr int kBigIconId = 2016;
    static constexpr int kTextId = 2069;
    static constexpr int kVersionLineId = 2062;
    static constexpr int kHiddenId = 2013;
    static constexpr int kNoticeLineId = 2087;
    static constexpr std::uint32_t kAboutText = 10032;
    // The same in every language.
    static constexpr std::u16string_view kVersionLine =
        FW_U16(FW_PART_NUMBER " / " FW_VERSION " N");
    static constexpr std::u16string_view kNoticeLine =
        u"Flinkwerk Agent \u2013 for removable media and USB devices";

    CAboutBox(platform::IDialog& dialog, platform::ITextLoader& texts)
        : bigIcon(dialog, kBigIconId), dialog_(dialog), texts_(texts) {}

    // After the system's dialog initialisation; true: the system sets the focus.
    bool OnInitDialog();

    CBigIcon bigIcon;

private:
    platform::IDialog& dialog_;
    platform::ITextLoader& texts_;
};
