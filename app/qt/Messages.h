#pragma once
// The launcher's message boxes: modal, one OK button, with or without the information icon.
// Everything that shows a message goes through ShowMessage, so tests can answer the boxes.
#include "app/core/Message.h"

#include <QString>

#include <functional>

namespace app
{

void ShowMessage(const QString &prompt, MessageIcon icon = MessageIcon::None,
                 const QString &caption = ApplicationTitle);
// A message of the toolkit-free core; its texts are in the local 8-bit encoding.
void ShowMessage(const Message &message);

// Replaces how messages are shown (tests); an empty handler brings back the modal box.
using MessageHandler =
    std::function<void(const QString &prompt, MessageIcon icon, const QString &caption)>;
void SetMessageHandler(MessageHandler handler);

// Environment variable naming a file to which every message shown is also appended, one line
// each: caption, tab, icon, tab, prompt with its line feeds written as \n.
inline constexpr const char *MessageLogVariable = "KRL_MESSAGE_LOG";

} // namespace app
