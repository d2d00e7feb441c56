/*
 * Holds the value, object and array types of the JSON model and carries them to and from text with
 * nlohmann-json. Reading takes in the whole stream, brings it to UTF-8, parses it and rebuilds the
 * result as a tree of elements with Latin-1 strings; writing walks the tree the opposite way and
 * dumps it indented. An element has one slot for each non-null kind, and its kind says which slot
 * counts. Library exceptions are turned into json::Exception at both ends.
 */
#include "JsonElements.h"

#include <cmath>
#include <istream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>

#include "TextFile.h"

namespace json {

// ---------------------------------------------------------------------------
// UnknownElement

UnknownElement::UnknownElement() : kind_(kNull) {}

// Copies the whole tree: the owned object or array is duplicated, and its elements come back
// through this constructor. The other kinds have null pointers, which stay null.
UnknownElement::UnknownElement(const UnknownElement& other)
    : kind_(other.kind_),
      number_(other.number_),
      string_(other.string_),
      boolean_(other.boolean_),
      object_(other.object_ ? new Object(*other.object_) : nullptr),
      array_(other.array_ ? new Array(*other.array_) : nullptr) {}

// A moved-from object or array element keeps its kind but has lost its pointer, so it may only be
// assigned to or destroyed.
UnknownElement::UnknownElement(UnknownElement&& other) noexcept = default;

UnknownElement& UnknownElement::operator=(const UnknownElement& other) {
  if (this != &other) {
    // The copy is complete before the old content goes, so a failed allocation changes nothing and
    // an element can be assigned from inside its own tree, as in e = e["child"].
    UnknownElement copy(other);
    *this = std::move(copy);
  }
  return *this;
}

UnknownElement& UnknownElement::operator=(UnknownElement&& other) noexcept = default;

UnknownElement::~UnknownElement() = default;

UnknownElement::UnknownElement(const Number& v) : kind_(kNumber), number_(v) {}
UnknownElement::UnknownElement(const String& v) : kind_(kString), string_(v) {}
UnknownElement::UnknownElement(const Boolean& v) : kind_(kBoolean), boolean_(v) {}
UnknownElement::UnknownElement(const Null&) : kind_(kNull) {}
UnknownElement::UnknownElement(const Object& v) : kind_(kObject), object_(new Object(v)) {}
UnknownElement::UnknownElement(const Array& v) : kind_(kArray), array_(new Array(v)) {}
UnknownElement::UnknownElement(Object&& v) : kind_(kObject), object_(new Object(std::move(v))) {}
UnknownElement::UnknownElement(Array&& v) : kind_(kArray), array_(new Array(std::move(v))) {}

void UnknownElement::Check(Kind kind) const {
  if (kind_ != kind) throw Exception("Bad cast");
}

// Here only a null element can change kind. Its number, string and boolean slots already hold 0,
// an empty string and false; an object or array has to be allocated.
void UnknownElement::MakeKind(Kind kind, const char*) {
  if (kind_ == kind) return;
  if (kind_ != kNull) throw Exception("Bad cast");
  kind_ = kind;
  if (kind == kObject) object_.reset(new Object());
  if (kind == kArray) array_.reset(new Array());
}

UnknownElement::operator const Number&() const { Check(kNumber); return number_; }
UnknownElement::operator const String&() const { Check(kString); return string_; }
UnknownElement::operator const Boolean&() const { Check(kBoolean); return boolean_; }
UnknownElement::operator const Object&() const { Check(kObject); return *object_; }
UnknownElement::operator const Array&() const { Check(kArray); return *array_; }
// Asking a non-const element for a kind is a write when it is null: a null asked for Number& is a
// number 0 from then on.
UnknownElement::operator Number&() { MakeKind(kNumber, "Number"); return number_; }
UnknownElement::operator String&() { MakeKind(kString, "String"); return string_; }
UnknownElement::operator Boolean&() { MakeKind(kBoolean, "Boolean"); return boolean_; }
UnknownElement::operator Object&() { MakeKind(kObject, "Object"); return *object_; }
UnknownElement::operator Array&() { MakeKind(kArray, "Array"); return *array_; }

// Goes through the non-const conversion, so a null element becomes an object first and chained
// names such as root["a"]["b"] build both levels.
UnknownElement& UnknownElement::operator[](const std::string& name) {
  Object& o = *this;
  return o[name];
}

const UnknownElement& UnknownElement::operator[](const std::string& name) const {
  const Object& o = *this;
  return o[name];
}

UnknownElement& UnknownElement::operator[](size_t index) {
  Array& a = *this;
  return a[index];
}

const UnknownElement& UnknownElement::operator[](size_t index) const {
  const Array& a = *this;
  return a[index];
}

// ---------------------------------------------------------------------------
// Object and Array

Object::iterator Object::Find(const std::string& name) {
  for (auto it = members_.begin(); it != members_.end(); ++it)
    if (it->name == name) return it;
  return members_.end();
}

Object::const_iterator Object::Find(const std::string& name) const {
  for (auto it = members_.begin(); it != members_.end(); ++it)
    if (it->name == name) return it;
  return members_.end();
}

Object::iterator Object::Insert(const Member& member) {
  if (Find(member.name) != members_.end())
    throw Exception("Object member already exists: " + member.name);
  return members_.insert(members_.end(), member);
}

UnknownElement& Object::operator[](const std::string& name) {
  iterator it = Find(name);
  // Appending keeps the order in which names were first used, and a list leaves references to the
  // other members valid.
  if (it == members_.end()) it = members_.insert(members_.end(), Member(name));
  return it->element;
}

const UnknownElement& Object::operator[](const std::string& name) const {
  const_iterator it = Find(name);
  if (it == members_.end()) throw Exception("Object name not found: " + name);
  return it->element;
}

UnknownElement& Array::operator[](size_t index) {
  if (index >= elements_.size()) elements_.resize(index + 1);
  return elements_[index];
}

const UnknownElement& Array::operator[](size_t index) const {
  if (index >= elements_.size()) throw Exception("Array out of bounds");
  return elements_[index];
}

// ---------------------------------------------------------------------------
// Text, through nlohmann-json

namespace {

// The ordered variant keeps members as the text has them; the plain nlohmann::json sorts them by
// name.
typedef nlohmann::ordered_json Doc;

// Texts from outside may nest without end; the model is built recursively.
const int kMaxDepth = 256;

UnknownElement FromDoc(const Doc& d, int depth) {
  // The root is depth 0, so a value at depth 256 is still taken and one at 257 throws.
  if (depth > kMaxDepth) throw Exception("Nesting too deep");
  switch (d.type()) {
    case Doc::value_t::object: {
      Object o;
      // If two keys end up as the same name, the later value replaces the earlier one in its
      // place.
      for (auto it = d.begin(); it != d.end(); ++it)
        o[EngTextUtf8ToLatin1(it.key())] = FromDoc(it.value(), depth + 1);
      return UnknownElement(std::move(o));
    }
    case Doc::value_t::array: {
      Array a;
      for (const Doc& e : d) a.Insert(FromDoc(e, depth + 1));
      return UnknownElement(std::move(a));
    }
    case Doc::value_t::string:
      return UnknownElement(String(EngTextUtf8ToLatin1(d.get<std::string>())));
    case Doc::value_t::boolean:
      return UnknownElement(Boolean(d.get<bool>()));
    case Doc::value_t::number_integer:
    case Doc::value_t::number_unsigned:
    case Doc::value_t::number_float:
      return UnknownElement(Number(d.get<double>()));
    default:
      return UnknownElement();
  }
}

Doc ToDoc(const UnknownElement& e) {
  switch (e.GetKind()) {
    case UnknownElement::kObject: {
      Doc d = Doc::object();
      const Object& o = e;
      for (auto it = o.Begin(); it != o.End(); ++it) d[EngTextLatin1ToUtf8(it->name)] = ToDoc(it->element);
      return d;
    }
    case UnknownElement::kArray: {
      Doc d = Doc::array();
      const Array& a = e;
      for (auto it = a.Begin(); it != a.End(); ++it) d.push_back(ToDoc(*it));
      return d;
    }
    case UnknownElement::kString:
      return Doc(EngTextLatin1ToUtf8(static_cast<const String&>(e).Value()));
    case UnknownElement::kBoolean:
      return Doc(static_cast<const Boolean&>(e).Value());
    case UnknownElement::kNumber: {
      // Below 2^53 a whole double converts to long long exactly: 3.0 is written as 3, while 0.5
      // goes on as a double. NaN and infinity also stay doubles, which the library dumps as null.
      double v = static_cast<const Number&>(e).Value();
      // Whole numbers are written without a fraction.
      if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9007199254740992.0)
        return Doc(static_cast<long long>(v));
      return Doc(v);
    }
    default:
      return Doc();
  }
}

UnknownElement Parse(std::istream& in) {
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Older files may hold engine text as it stands rather than UTF-8.
  if (!EngTextIsUtf8(text)) text = EngTextLatin1ToUtf8(text);
  try {
    // A json::Exception thrown by FromDoc is not a library exception, so it passes the handler
    // below unchanged.
    return FromDoc(Doc::parse(text), 0);
  } catch (const nlohmann::json::exception& e) {
    throw Exception(e.what());
  }
}

void Dump(const UnknownElement& e, std::ostream& out) {
  try {
    // The text is built in full before any of it is streamed, so a string the library refuses
    // leaves the stream untouched.
    out << ToDoc(e).dump(1, '\t');
  } catch (const nlohmann::json::exception& ex) {
    throw Exception(ex.what());
  }
  if (!out) throw Exception("Could not write text");
}

}  // namespace

// The parsed document is handed over, not copied: files can be large.
void Reader::Read(Object& object, std::istream& in) {
  UnknownElement e = Parse(in);
  // Checked explicitly because the non-const cast below would turn a null document into an empty
  // object. The target is assigned last, so a failed read leaves it as it was.
  if (e.GetKind() != UnknownElement::kObject) throw Exception("Bad cast");
  object = std::move(static_cast<Object&>(e));
}

void Reader::Read(Array& array, std::istream& in) {
  UnknownElement e = Parse(in);
  if (e.GetKind() != UnknownElement::kArray) throw Exception("Bad cast");
  array = std::move(static_cast<Array&>(e));
}

void Reader::Read(UnknownElement& element, std::istream& in) { element = Parse(in); }

void Writer::Write(const Object& object, std::ostream& out) { Dump(UnknownElement(object), out); }
void Writer::Write(const Array& array, std::ostream& out) { Dump(UnknownElement(array), out); }
void Writer::Write(const UnknownElement& element, std::ostream& out) { Dump(element, out); }

}  // namespace json
