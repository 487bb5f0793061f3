#ifndef PARLO_APP_TRACKEDTEXTMIMEDATA_HPP
#define PARLO_APP_TRACKEDTEXTMIMEDATA_HPP

#include <QMimeData>
#include <cstdint>
#include <memory>

#include "core/inject/TextReads.hpp"

namespace parlo {

// Clipboard contents that report when a reader fetches their text. Qt fetches the bytes through
// retrieveData only when a reader asks for a format's data (another X client's selection
// request, or this process reading its own clipboard); listing the formats (TARGETS) does not
// fetch. Images are asked for on every fetch and so do not count; only text types do.
class TrackedTextMimeData final : public QMimeData {
  public:
    // `number` is this text's in `reads`, which is shared: the clipboard may keep the data past
    // the pasteboard that made it.
    TrackedTextMimeData(std::shared_ptr<TextReads> reads, std::uint64_t number)
        : reads_(std::move(reads)), number_(number) {}

  protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

  private:
    std::shared_ptr<TextReads> reads_;
    std::uint64_t number_;
};

}  // namespace parlo

#endif
