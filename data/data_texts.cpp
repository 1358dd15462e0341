#include "data/data_texts.h"

#include <map>

namespace zelvane {

namespace {

const std::map<int, const char*>& BuiltIn() {
  static const std::map<int, const char*> texts = {
      {2, "minute"},     {3, "hour"},       {4, "day"},         {5, "week"},        {6, "min"},
      {8, "Today"},      {9, "Yesterday"},  {12, "Tomorrow"},   {14, "Yes"},        {15, "No"},
      {25, "0 minutes"}, {26, "5 minutes"}, {27, "10 minutes"}, {28, "15 minutes"}, {29, "30 minutes"},
      {30, "1 hour"},    {31, "2 hours"},   {32, "3 hours"},    {33, "4 hours"},    {34, "5 hours"},
      {35, "6 hours"},   {36, "12 hours"},  {37, "1 day"},      {38, "2 days"},     {39, "3 days"},
      {51, "mhdw"},
  };
  return texts;
}

TDataTextProvider& Provider() {
  static TDataTextProvider provider;
  return provider;
}

}  // namespace

QString BuiltInDataModuleText(int ids) {
  const auto it = BuiltIn().find(ids);
  return it == BuiltIn().end() ? QString() : QString::fromUtf8(it->second);
}

QString DataModuleText(int ids) {
  if (Provider()) {
    const QString text = Provider()(ids);
    if (!text.isEmpty()) return text;
  }
  return BuiltInDataModuleText(ids);
}

void SetDataModuleTextProvider(TDataTextProvider provider) {
  Provider() = std::move(provider);
}

TDurationUnitNames DurationUnitNames() {
  return {DataModuleText(2), DataModuleText(3), DataModuleText(4),
          DataModuleText(5), DataModuleText(6), DataModuleText(51)};
}

}  // namespace zelvane
