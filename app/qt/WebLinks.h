#pragma once
// The two web panes of the Qt window and their pages; the links are in Links.h.
#include "extras/Links.h"

#include <QUrl>

class WebPane;

namespace extras
{

QUrl NewsPageUrl(); // shown in Account
QUrl VotePageUrl(); // shown in ThongBao

// Start-up: Account, then ThongBao, is pointed at its page.
void PointWebPanes(WebPane *Account, WebPane *ThongBao);

} // namespace extras
