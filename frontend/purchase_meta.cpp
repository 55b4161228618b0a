/*
 * Writes the price as plain digits into the label once, at start; a price changed later does not
 * reach the text.
 */
#include "frontend/purchase_meta.h"
#include "engine/core/reflect_codecs.h"

#include <string>

SL_REGISTER(purchase_meta)

void purchase_meta::reflect(sl::TypeBuilder<purchase_meta>& t) {
  t.field("number_of_items", &purchase_meta::number_of_items);
  t.field("price", &purchase_meta::price);
  t.field("text_label", &purchase_meta::text_label);
}

void purchase_meta::start() {
  if (text_label) text_label->text = std::to_string(price);
}
