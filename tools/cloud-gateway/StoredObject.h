#pragma once

#include "Http.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace gateway {

// The picture type that a file's first bytes show (JPEG, PNG, GIF or WebP), or empty when they
// show none of these. Names and declared types are what a sender chooses; the bytes are not.
QByteArray pictureTypeOf(const QByteArray& bytes);

// Whether a bucket's list of allowed types takes `type` ("image/*" takes every picture type).
bool typeAllowed(const QStringList& allowed, const QByteArray& type);

// The answer that serves a stored object's bytes. Whatever was uploaded, a browser that opens the
// link never runs it as a page of the gateway's address: pictures whose bytes are the type they
// were stored as are shown, everything else is a download with a type that nothing executes, and
// every answer forbids type guessing and carries a content policy that allows no script.
Response storedObjectResponse(const QString& name, QByteArray bytes, const QByteArray& storedType);

} // namespace gateway
