#pragma once

#include "Notice.h"

#include <QList>
#include <QString>

// The window's German wording of a notice. steps: the program steps the notice is about (the
// numbers the grid shows under "PC"), for the notices that name them.
QString NoticeText(Notice notice, const QList<int>& steps = {});

// The tool's notice box: caption "Error", the notice's text, OK, no icon.
void ShowNoticeBox(Notice notice, const QList<int>& steps = {});
