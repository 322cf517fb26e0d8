// Shared behaviour of every reader.
#include "readers/UDataReader.h"

std::string TDataReader::GetInfo() const {
  return "DataReader class " + ClassName() + "\r\n" + " Desc: " + GetDesc();
}
