/*
 * Construction zeroes both words, and copy assignment copies both across.
 */
#include "datacom/include/qv_sift_condition_attr_list.h"

namespace zel {

QVSiftConditionAttrList::QVSiftConditionAttrList() : firstWord(0), secondWord(0) {}

QVSiftConditionAttrList& QVSiftConditionAttrList::operator=(const QVSiftConditionAttrList& other) {
  firstWord = other.firstWord;
  secondWord = other.secondWord;
  return *this;
}

}  // namespace zel
