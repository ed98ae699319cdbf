/*
 * Fills the rectangle and scale from named reply fields; the map constructor wraps its value and
 * delegates.
 */
#include "monitor.h"

#include "reply_fields.h"

namespace velto {

Monitor::Monitor(const channel::Value& map) : Monitor(ReplyFields(map, "monitor")) {}

Monitor::Monitor(const ReplyFields& f)
    : x_(f.integer("x")),
      y_(f.integer("y")),
      w_(f.integer("w")),
      h_(f.integer("h")),
      scale_(f.number("scale")) {}

}  // namespace velto
