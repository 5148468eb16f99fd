#pragma once

#include "link/Notice.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The window's German wording of a notice. steps: the program steps the notice is about (the
// numbers the grid shows under "PC"), for the notices that name them.
QString NoticeText(Notice notice, const QList<int>& steps = {});

// What to do next, below a notice's text where the notice alone leaves the user without a next
// step; empty for the others.
QString NoticeDetails(Notice notice);

// The tool's notice box: caption "Error", the notice's text and its details, OK, no icon.
void ShowNoticeBox(Notice notice, const QList<int>& steps = {});

// The result of Write's check, comparing what was written with what the calculator gave back:
// empty when they are equal, else the first step that differs.
// What a Write or a Read came to, for the window's confirmation: "Geschrieben: 4 Schritte".
QString StepsText(const QString& what, const QByteArray& program);
QString CheckFailedText(const QByteArray& written, const QByteArray& readBack);
