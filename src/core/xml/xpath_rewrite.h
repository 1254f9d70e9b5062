#pragma once
// Lets callers write XPath element names without a prefix on documents
// whose root is in a default namespace: every step after a slash, every
// predicate and a leading relative step get the prefix "zelko:". Steps
// "text()" and predicates starting with "@" are left alone. The rewrite is
// textual: it does not know quoted literals, attribute steps after a slash
// or positional predicates, which therefore end up prefixed (and then match
// nothing or fail to evaluate).
//
//   /results/data/benchmark -> /zelko:results/zelko:data/zelko:benchmark
//   //item                  -> //zelko:item
//   /a/text()               -> /zelko:a/text()
//   /a[b=1]                 -> /zelko:a[zelko:b=1]
//   signature               -> zelko:signature
//   .//x                    -> .//zelko:x

#include <string>

namespace core {

std::string RewriteForSystemNamespace(const std::string& path);

}  // namespace core
