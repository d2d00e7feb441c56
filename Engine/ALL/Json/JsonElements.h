// The JSON document model the engine works with: objects keep their members
// in order, numbers are 64-bit floating point. Reading and writing text go
// through Reader and Writer. Every problem (a missing member, a member of
// another type, a syntax error) is reported by throwing json::Exception; the
// EngJson helpers catch it, so code outside them never sees one.
#pragma once

#include <deque>
#include <iosfwd>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace json {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

class Object;
class Array;

class Number {
 public:
  Number(double value = 0.0) : value_(value) {}
  double Value() const { return value_; }
  double& Value() { return value_; }
  operator double() const { return value_; }

 private:
  double value_;
};

class String {
 public:
  String(const std::string& value = std::string()) : value_(value) {}
  String(const char* value) : value_(value ? value : "") {}
  const std::string& Value() const { return value_; }
  std::string& Value() { return value_; }
  operator const std::string&() const { return value_; }

 private:
  std::string value_;
};

class Boolean {
 public:
  Boolean(bool value = false) : value_(value) {}
  bool Value() const { return value_; }
  bool& Value() { return value_; }
  operator bool() const { return value_; }

 private:
  bool value_;
};

class Null {};

// One value of any kind.
class UnknownElement {
 public:
  enum Kind { kNull, kNumber, kString, kBoolean, kObject, kArray };

  UnknownElement();
  UnknownElement(const UnknownElement& other);
  UnknownElement(UnknownElement&& other) noexcept;
  UnknownElement& operator=(const UnknownElement& other);
  UnknownElement& operator=(UnknownElement&& other) noexcept;
  ~UnknownElement();

  UnknownElement(const Number& v);
  UnknownElement(const String& v);
  UnknownElement(const Boolean& v);
  UnknownElement(const Null& v);
  UnknownElement(const Object& v);
  UnknownElement(const Array& v);
  // Take the object or array over without copying it.
  UnknownElement(Object&& v);
  UnknownElement(Array&& v);

  Kind GetKind() const { return kind_; }

  // Access as one kind; the const forms throw "Bad cast" for another kind,
  // the others turn a null element into that kind (and throw otherwise).
  operator const Number&() const;
  operator const String&() const;
  operator const Boolean&() const;
  operator const Object&() const;
  operator const Array&() const;
  operator Number&();
  operator String&();
  operator Boolean&();
  operator Object&();
  operator Array&();

  // Member and element access as Object and Array give it.
  UnknownElement& operator[](const std::string& name);
  const UnknownElement& operator[](const std::string& name) const;
  UnknownElement& operator[](size_t index);
  const UnknownElement& operator[](size_t index) const;

 private:
  void MakeKind(Kind kind, const char* wanted);
  void Check(Kind kind) const;

  Kind kind_;
  Number number_;
  String string_;
  Boolean boolean_;
  std::unique_ptr<Object> object_;
  std::unique_ptr<Array> array_;
};

class Object {
 public:
  struct Member {
    Member(const std::string& n = std::string(), const UnknownElement& e = UnknownElement())
        : name(n), element(e) {}
    std::string name;
    UnknownElement element;
  };
  typedef std::list<Member> Members;
  typedef Members::iterator iterator;
  typedef Members::const_iterator const_iterator;

  iterator Begin() { return members_.begin(); }
  iterator End() { return members_.end(); }
  const_iterator Begin() const { return members_.begin(); }
  const_iterator End() const { return members_.end(); }
  size_t Size() const { return members_.size(); }
  bool Empty() const { return members_.empty(); }

  iterator Find(const std::string& name);
  const_iterator Find(const std::string& name) const;
  // Throws when a member of that name exists.
  iterator Insert(const Member& member);
  iterator Erase(iterator it) { return members_.erase(it); }
  void Clear() { members_.clear(); }

  // Adds a null member when there is none of that name.
  UnknownElement& operator[](const std::string& name);
  // Throws "Object name not found: <name>".
  const UnknownElement& operator[](const std::string& name) const;

 private:
  Members members_;
};

class Array {
 public:
  typedef std::deque<UnknownElement> Elements;
  typedef Elements::iterator iterator;
  typedef Elements::const_iterator const_iterator;

  iterator Begin() { return elements_.begin(); }
  iterator End() { return elements_.end(); }
  const_iterator Begin() const { return elements_.begin(); }
  const_iterator End() const { return elements_.end(); }
  size_t Size() const { return elements_.size(); }
  bool Empty() const { return elements_.empty(); }
  iterator Insert(const UnknownElement& element) { return elements_.insert(elements_.end(), element); }
  iterator Insert(UnknownElement&& element) { return elements_.insert(elements_.end(), std::move(element)); }
  iterator Insert(const UnknownElement& element, iterator where) { return elements_.insert(where, element); }
  iterator Erase(iterator it) { return elements_.erase(it); }
  void Resize(size_t n) { elements_.resize(n); }
  void Clear() { elements_.clear(); }

  // Grows the array with nulls up to the index.
  UnknownElement& operator[](size_t index);
  // Throws "Array out of bounds".
  const UnknownElement& operator[](size_t index) const;

 private:
  Elements elements_;
};

class Reader {
 public:
  // Parse a whole text; throws json::Exception on a syntax error or when the
  // text holds a value of another kind.
  static void Read(Object& object, std::istream& in);
  static void Read(Array& array, std::istream& in);
  static void Read(UnknownElement& element, std::istream& in);
};

class Writer {
 public:
  static void Write(const Object& object, std::ostream& out);
  static void Write(const Array& array, std::ostream& out);
  static void Write(const UnknownElement& element, std::ostream& out);
};

}  // namespace json
