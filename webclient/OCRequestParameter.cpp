#include "webclient/OCRequestParameter.h"

#include "webclient/OCURLEncodingAdditions.h"

std::string OCRequestParameter::URLEncodedValue() const { return encodedURLParameterString(value_); }

std::string OCRequestParameter::URLEncodedNameValuePair() const { return URLEncodedName() + "=" + URLEncodedValue(); }
