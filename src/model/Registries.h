// The account and security registries of one conversion: they own the
// accounts and securities its rows name. The conversion context owns one (see
// infra/ConversionParts.h); TParsedAccount and TSecurityRegistry look
// accounts and securities up in the one bound to the calling thread. An
// account keeps to the registry that made it, whatever is bound later.
#pragma once

#include <memory>

struct TAccountRegistry;
struct TSecurityStore;

class TModelRegistries {
public:
  TModelRegistries();
  // Destroys the accounts and securities.
  ~TModelRegistries();
  TModelRegistries(TModelRegistries &&other) noexcept;
  TModelRegistries &operator=(TModelRegistries &&other) noexcept;

  TAccountRegistry &Accounts() { return *FAccounts; }
  TSecurityStore &Securities() { return *FSecurities; }

private:
  std::unique_ptr<TAccountRegistry> FAccounts;
  std::unique_ptr<TSecurityStore> FSecurities;
};

// The registries of the conversion bound to the calling thread (of the thread
// itself when none is bound).
TModelRegistries &BoundRegistries();
