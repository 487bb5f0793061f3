/*
 * Counts a text read in the shared TextReads whenever Qt fetches valid data for any text/ MIME
 * type; other types and invalid results are passed through uncounted.
 */
#include "app/TrackedTextMimeData.hpp"

namespace parlo {

QVariant TrackedTextMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    QVariant data = QMimeData::retrieveData(mimeType, type);
    if (data.isValid() && mimeType.startsWith(QLatin1String("text/"))) {
        reads_->textRead(number_);
    }
    return data;
}

}  // namespace parlo
