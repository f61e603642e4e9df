/*
 * Sizes the picture, fills in three texts and hides one control as the dialog initialises.
 */
#include "ui/AboutBox.h"

bool CAboutBox::OnInitDialog() {
    bigIcon.FitToIcon();
    dialog_.SetItemText(kTextId, texts_.LoadText(kAboutText));
    dialog_.SetItemText(kVersionLineId, kVersionLine);
    dialog_.ShowItem(kHiddenId, false);
    dialog_.SetItemText(kNoticeLineId, kNoticeLine);
    return true;
}
