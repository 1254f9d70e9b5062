#pragma once
// The system's own XML namespace. The results document declares it as its
// default namespace and names its schema with it; XPath lookups bind it to
// the prefix below so that callers can write element names without one.
// Schemas that describe the system's documents use the same URI.

namespace core {

constexpr const char* kSystemNamespaceUri = "urn:vantrel:results:25";
constexpr const char* kXPathPrefix = "zelko";
constexpr const char* kSchemaInstanceUri = "http://www.w3.org/2001/XMLSchema-instance";

}  // namespace core
