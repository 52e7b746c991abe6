#pragma once
// The notification a preview sends to its associated controls: a Qt event carrying the message number
// (7034 pages per sheet, 7035 header, footer or margins, 7036 orientation, 7038 page content, 7039 page
// count, 7042 printer, 7043 update begins, 7044 update ends, 7045 paper size, 7047 current page).

#include <QEvent>

class TGmPreviewMessage : public QEvent {
public:
    explicit TGmPreviewMessage(int message) : QEvent(EventType()), m_message(message) {}

    int Message() const { return m_message; }

    // The event type of every such event, registered once.
    static QEvent::Type EventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

private:
    int m_message;
};
