#include "data/contacts/contact_names.h"

#include "data/shared/case_fold.h"

namespace zelvane {

namespace {

// "Cyprus" stands where the list once read "Yprus"; the order is unchanged.
const char16_t* const kCountries[] = {
    u"Afghanistan", u"Albania", u"Alderney", u"Algeria", u"American Samoa", u"Andorra", u"Angola", u"Anguilla",
    u"Antigua and Barbuda", u"Argentina", u"Armenia", u"Aruba", u"Ascension", u"Australia", u"Austria",
    u"Azerbaijan", u"Bahamas", u"Bahrain", u"Bangladesh", u"Barbados", u"Belarus", u"Belgium", u"Belize", u"Benin",
    u"Bermuda", u"Bhutan", u"Bolivia", u"Bosnia-Herzegovina", u"Botswana", u"Brazil", u"British Virgin Islands",
    u"Brunei Darrusalam", u"Bulgaria", u"Burkina Faso", u"Burundi", u"Cambodia", u"Cameroon", u"Canada",
    u"Canary Islands", u"Cape Verde", u"Cayman Islands", u"Central African Republic", u"Chad", u"Channel Islands",
    u"Chile", u"China", u"Colombia", u"Comoros", u"Congo", u"Costa Rica", u"Côte D'Ivoire", u"Croatia", u"Cuba",
    u"Curacao", u"Cyprus", u"Czech Republic", u"Democratic Republic Of The Congo", u"Denmark", u"Djibouti",
    u"Dominica", u"Dominican Republic", u"Ecuador", u"East Timor", u"Egypt", u"El Salvador", u"England",
    u"Equatorial Guinea", u"Eritrea", u"Estonia", u"Ethiopia", u"Falkland Islands", u"Faroe Islands", u"Fiji",
    u"Finland", u"France", u"French Guiana", u"French Polynesia", u"Gabon", u"Gambia", u"Georgia", u"Germany",
    u"Ghana", u"Gibraltar", u"Greece", u"Greenland", u"Grenada", u"Guadeloupe", u"Guam", u"Guatemala", u"Guernsey",
    u"Guinea", u"Guinea-Bissau", u"Guyana", u"Haiti", u"Honduras", u"Hong Kong", u"Hungary", u"Iceland", u"India",
    u"Indonesia", u"Iran", u"Iraq", u"Ireland", u"Isle Of Man", u"Israel", u"Italy", u"Jamaica", u"Japan",
    u"Jersey", u"Jordan", u"Kazakhstan", u"Kenya", u"Kiribati", u"Korea", u"Kuwait", u"Kyrgyzstan", u"Laos",
    u"Latvia", u"Lebanon", u"Lesotho", u"Liberia", u"Libya", u"Liechtenstein", u"Lithuania", u"Luxembourg",
    u"Macao", u"Macedonia", u"Madagascar", u"Malawi", u"Malaysia", u"Maldives", u"Mali", u"Malta",
    u"Marshall Islands", u"Martinique", u"Mauritania", u"Mauritius", u"Mayotte", u"Mexico", u"Micronesia",
    u"Moldova", u"Monaco", u"Mongolia", u"Montenegro", u"Montserrat", u"Morocco", u"Mozambique", u"Myanmar",
    u"Namibia", u"Nauru", u"Nepal", u"Netherlands", u"Netherlands Antilles", u"New Caledonia", u"New Zealand",
    u"Nicaragua", u"Niger", u"Nigeria", u"North Korea", u"Northern Ireland", u"Northern Mariana Islands",
    u"Norway", u"Oman", u"Pago Pago", u"Pakistan", u"Palau", u"Palestinian Territory", u"Panama",
    u"Papua New Guinea", u"Paraguay", u"Peru", u"Philippines", u"Pitcairn Island", u"Poland", u"Portugal",
    u"Puerto Rico", u"Qatar", u"Republic Of The Congo", u"Reunion", u"Romania", u"Russia", u"Rwanda",
    u"Saint Croix", u"Saint Helena", u"Saint John", u"Saint Kitts and Nevis", u"Saint Lucia",
    u"Saint Pierre and Miquelon", u"Saint Thomas", u"Saint Vincent and The Grenadines", u"San Marino",
    u"Sao Tome and Principe", u"Sark", u"Saudi Arabia", u"Scotland", u"Senegal", u"Serbia", u"Seychelles",
    u"Sierra Leone", u"Singapore", u"Slovak Republic", u"Slovenia", u"Solomon Islands", u"Somalia",
    u"South Africa", u"South Georgia", u"Spain", u"Sri Lanka", u"Sudan", u"Suriname", u"Swaziland", u"Sweden",
    u"Switzerland", u"Syria", u"Taiwan", u"Tajikistan", u"Tanzania", u"Thailand", u"Tinian", u"Togo", u"Tonga",
    u"Trinidad and Tobago", u"Truk", u"Tunisia", u"Turkey", u"Turkish Republic Of Northern Cyprus",
    u"Turkmenistan", u"Turks and Caicos Islands", u"Tuvalu", u"Uganda", u"Ukraine", u"United Arab Emirates",
    u"United Kingdom", u"Uruguay", u"Us Virgin Islands", u"Usa", u"Ussr", u"Uzbekistan", u"Vanuatu",
    u"Vatican City", u"Venezuela", u"Vietnam", u"Wales", u"Wallis and Fortuna Islands", u"Western Samoa",
    u"Western Sahara", u"Yemen", u"Yugoslavia", u"Zambia",
};

}  // namespace

TDisplayAsChoices ComposeDisplayAs(const QString& firstName, const QString& middleName, const QString& lastName,
                                   const QString& currentText, const QStringList& previousChoices) {
  TDisplayAsChoices result;
  const QString first = (firstName + QLatin1Char(' ') + middleName).trimmed();
  const QString& last = lastName;
  if (!first.isEmpty() && !last.isEmpty()) {
    result.Choices = {last + QStringLiteral(", ") + first, first + QLatin1Char(' ') + last};
  } else if (!first.isEmpty()) {
    result.Choices = {first};
  } else if (!last.isEmpty()) {
    result.Choices = {last};
  }
  const bool custom =
      !currentText.isEmpty() && !previousChoices.contains(currentText) && !result.Choices.contains(currentText);
  if (custom) {
    result.Choices.prepend(currentText);
    result.Text = currentText;
    return result;
  }
  int index = currentText.isEmpty() || currentText.contains(QLatin1Char(',')) ? 0 : 1;
  while (index >= result.Choices.size() && index > 0) --index;
  if (index < result.Choices.size()) result.Text = result.Choices[index];
  return result;
}

QString ComposeInitials(const QString& firstName, const QString& middleName, const QString& lastName) {
  QString initials;
  for (const QString* name : {&firstName, &middleName, &lastName}) {
    if (name->isEmpty()) continue;
    QChar c = name->front();
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    initials += c;
  }
  return initials;
}

const QStringList& CountryNames() {
  static const QStringList names = [] {
    QStringList list;
    for (const char16_t* name : kCountries) list.push_back(QString::fromUtf16(name));
    return list;
  }();
  return names;
}

QString MatchCountry(const QString& text) {
  const QString folded = FoldCase(text);
  for (const QString& name : CountryNames()) {
    if (FoldCase(name) == folded) return name;
  }
  return text;
}

}  // namespace zelvane
