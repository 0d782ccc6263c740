CREATE TABLE IF NOT EXISTS companies (
    id TEXT PRIMARY KEY NOT NULL,
    name TEXT NOT NULL,
    trade_name TEXT,
    legal_form TEXT NOT NULL CHECK (legal_form IN ('sole_proprietor', 'bv', 'nv', 'vof', 'other')),
    address TEXT NOT NULL,
    country TEXT NOT NULL,
    kvk_number TEXT,
    vat_number TEXT,
    iban TEXT,
    bic TEXT,
    default_payment_term INTEGER NOT NULL DEFAULT 30,
    is_kor BOOLEAN NOT NULL DEFAULT 0,
    logo_path TEXT,
    email TEXT,
    phone TEXT,
    date_format TEXT NOT NULL DEFAULT 'DD-MM-YYYY',
    currency TEXT NOT NULL DEFAULT 'EUR',
    currency_symbol TEXT NOT NULL DEFAULT '€',
    decimal_separator TEXT NOT NULL DEFAULT ',',
    thousands_separator TEXT NOT NULL DEFAULT '.',
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS businesses (
    id TEXT PRIMARY KEY NOT NULL,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    trade_name TEXT,
    legal_form TEXT CHECK (legal_form IN ('sole_proprietor', 'bv', 'nv', 'vof', 'other')),
    address TEXT,
    country TEXT,
    vat_number TEXT,
    kvk_number TEXT,
    website TEXT,
    email TEXT,
    phone TEXT,
    payment_term INTEGER,
    is_customer BOOLEAN NOT NULL DEFAULT 1,
    is_supplier BOOLEAN NOT NULL DEFAULT 0,
    notes TEXT,
    is_active BOOLEAN NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS business_contacts (
    id TEXT PRIMARY KEY NOT NULL,
    business_id TEXT NOT NULL REFERENCES businesses(id) ON DELETE CASCADE,
    gender TEXT CHECK (gender IN ('male', 'female', 'other')),
    first_name TEXT NOT NULL,
    middle_name TEXT,
    last_name TEXT NOT NULL,
    role TEXT,
    email TEXT,
    phone TEXT,
    is_primary BOOLEAN NOT NULL DEFAULT 0,
    receives_invoices BOOLEAN NOT NULL DEFAULT 0,
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS invoices (
    id TEXT PRIMARY KEY NOT NULL,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    business_id TEXT NOT NULL REFERENCES businesses(id),
    contact_id TEXT REFERENCES business_contacts(id),
    invoice_number TEXT NOT NULL UNIQUE,
    invoice_date TEXT NOT NULL,
    due_date TEXT NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('draft', 'sent', 'paid', 'overdue', 'cancelled')),
    subtotal INTEGER NOT NULL,
    vat_total INTEGER NOT NULL,
    total INTEGER NOT NULL,
    paid_at TEXT,
    sent_at TEXT,
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS invoice_lines (
    id TEXT PRIMARY KEY NOT NULL,
    invoice_id TEXT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
    description TEXT NOT NULL,
    quantity REAL NOT NULL,
    unit_price INTEGER NOT NULL,
    vat_rate REAL NOT NULL,
    total INTEGER NOT NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS expense_categories (
    id TEXT PRIMARY KEY NOT NULL,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    description TEXT,
    is_vat_deductible BOOLEAN NOT NULL DEFAULT 1,
    is_active BOOLEAN NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    UNIQUE (company_id, name)
);

CREATE TABLE IF NOT EXISTS expenses (
    id TEXT PRIMARY KEY NOT NULL,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    business_id TEXT REFERENCES businesses(id),
    date TEXT NOT NULL,
    description TEXT NOT NULL,
    amount INTEGER NOT NULL,
    vat_amount INTEGER NOT NULL,
    category TEXT NOT NULL,
    payment_method TEXT NOT NULL CHECK (payment_method IN ('bank_transfer', 'cash', 'card', 'other')),
    receipt_path TEXT,
    notes TEXT,
    paid_at TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS expense_lines (
    id TEXT PRIMARY KEY NOT NULL,
    expense_id TEXT NOT NULL REFERENCES expenses(id) ON DELETE CASCADE,
    description TEXT NOT NULL,
    quantity REAL NOT NULL,
    unit_price INTEGER NOT NULL,
    vat_rate REAL NOT NULL,
    total INTEGER NOT NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS offerte_sequences (
    company_id TEXT NOT NULL,
    year INTEGER NOT NULL,
    last_number INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (company_id, year)
);

CREATE TABLE IF NOT EXISTS offertes (
    id TEXT PRIMARY KEY NOT NULL,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    business_id TEXT NOT NULL REFERENCES businesses(id),
    contact_id TEXT REFERENCES business_contacts(id),
    offerte_number TEXT NOT NULL,
    offerte_date TEXT NOT NULL,
    valid_until TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'concept' CHECK (status IN ('concept', 'verstuurd', 'geaccepteerd', 'afgewezen')),
    subject TEXT,
    intro_text TEXT,
    outro_text TEXT,
    subtotal INTEGER NOT NULL DEFAULT 0,
    vat_total INTEGER NOT NULL DEFAULT 0,
    total INTEGER NOT NULL DEFAULT 0,
    invoice_id TEXT REFERENCES invoices(id),
    notes TEXT,
    archived_at TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now')),
    UNIQUE (company_id, offerte_number)
);

CREATE TABLE IF NOT EXISTS offerte_lines (
    id TEXT PRIMARY KEY NOT NULL,
    offerte_id TEXT NOT NULL REFERENCES offertes(id) ON DELETE CASCADE,
    description TEXT NOT NULL,
    quantity REAL NOT NULL DEFAULT 1,
    unit_price INTEGER NOT NULL DEFAULT 0,
    vat_rate REAL NOT NULL DEFAULT 21,
    total INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS offerte_events (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    offerte_id TEXT NOT NULL REFERENCES offertes(id) ON DELETE CASCADE,
    event_type TEXT NOT NULL,
    old_value TEXT,
    new_value TEXT,
    event_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS credit_note_sequences (
    company_id TEXT NOT NULL,
    year INTEGER NOT NULL,
    last_number INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (company_id, year)
);

CREATE TABLE IF NOT EXISTS credit_notes (
    id TEXT PRIMARY KEY NOT NULL,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    business_id TEXT NOT NULL REFERENCES businesses(id),
    contact_id TEXT REFERENCES business_contacts(id),
    original_invoice_id TEXT NOT NULL REFERENCES invoices(id),
    credit_note_number TEXT NOT NULL UNIQUE,
    credit_note_date TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'sent')),
    subtotal INTEGER NOT NULL DEFAULT 0,
    vat_total INTEGER NOT NULL DEFAULT 0,
    total INTEGER NOT NULL DEFAULT 0,
    sent_at TEXT,
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS credit_note_lines (
    id TEXT PRIMARY KEY NOT NULL,
    credit_note_id TEXT NOT NULL REFERENCES credit_notes(id) ON DELETE CASCADE,
    description TEXT NOT NULL,
    quantity REAL NOT NULL DEFAULT 1,
    unit_price INTEGER NOT NULL DEFAULT 0,
    vat_rate REAL NOT NULL DEFAULT 21,
    total INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX IF NOT EXISTS idx_businesses_company ON businesses(company_id);
CREATE INDEX IF NOT EXISTS idx_businesses_customer ON businesses(is_customer);
CREATE INDEX IF NOT EXISTS idx_businesses_supplier ON businesses(is_supplier);
CREATE INDEX IF NOT EXISTS idx_contacts_business ON business_contacts(business_id);
CREATE INDEX IF NOT EXISTS idx_invoices_company ON invoices(company_id);
CREATE INDEX IF NOT EXISTS idx_invoices_business ON invoices(business_id);
CREATE INDEX IF NOT EXISTS idx_invoices_status ON invoices(status);
CREATE INDEX IF NOT EXISTS idx_invoices_date ON invoices(invoice_date);
CREATE INDEX IF NOT EXISTS idx_invoice_lines_invoice ON invoice_lines(invoice_id);
CREATE INDEX IF NOT EXISTS idx_expenses_company ON expenses(company_id);
CREATE INDEX IF NOT EXISTS idx_expenses_date ON expenses(date);
CREATE INDEX IF NOT EXISTS idx_expenses_category ON expenses(category);
CREATE INDEX IF NOT EXISTS idx_expense_lines_expense ON expense_lines(expense_id);
CREATE INDEX IF NOT EXISTS idx_offertes_company_status ON offertes(company_id, status);
CREATE INDEX IF NOT EXISTS idx_offertes_business ON offertes(business_id);
CREATE INDEX IF NOT EXISTS idx_offertes_valid_until ON offertes(valid_until);
CREATE INDEX IF NOT EXISTS idx_offertes_archived ON offertes(archived_at);
CREATE INDEX IF NOT EXISTS idx_offerte_lines_offerte ON offerte_lines(offerte_id);
CREATE INDEX IF NOT EXISTS idx_credit_notes_company ON credit_notes(company_id);
CREATE INDEX IF NOT EXISTS idx_credit_notes_original_invoice ON credit_notes(original_invoice_id);
CREATE INDEX IF NOT EXISTS idx_credit_note_lines_credit_note ON credit_note_lines(credit_note_id);
CREATE INDEX IF NOT EXISTS idx_offerte_events_offerte ON offerte_events(offerte_id);
