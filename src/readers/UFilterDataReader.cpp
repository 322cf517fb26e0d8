// Information text of a wrapping reader.
#include "readers/UFilterDataReader.h"

std::string TFilterDataReader::GetInfo() const {
  return "FilterDataReader class " + ClassName() + "\r\n" + " " + FInner->GetInfo();
}
