import { Building2, Clock, FileText, Info, Mail, MapPin, Pencil, Phone, Receipt, TrendingUp, UserPlus, Users } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { ActionBar } from '../../components/ActionBar';
import { Badge } from '../../components/Badge';
import { Card } from '../../components/Card';
import { recordOpener } from '../../components/RecordRow';
import { getBusinessContacts, getBusinesses, getCreditNotes, getInvoices } from '../../lib/commands';
import { formatCurrency, formatDate, NOT_LOADED, NOT_LOADED_TEXT } from '../../lib/format';
import type { FrontProps } from '../../lib/navigation';
import { useShownRound } from '../../lib/screenShown';
import type { Business, BusinessContact, CreditNote, Invoice } from '../../lib/types';
import { invoiceStatusBadges } from '../../lib/vocab';
import { fullName, initials, primaryContact } from './contactForm';
import { mapsUrl, websiteUrl } from './links';
import { OutsideLink } from './OutsideLink';
import { growthText, latestInvoices, relationFigures, yearTrend } from './relationFigures';
import { ContactLink, FrontFrame, InfoLine, SectionCard } from './ScreenParts';

function TrendLine({ thisYear, lastYear }: { thisYear: number; lastYear: number }) {
  const trend = yearTrend(thisYear, lastYear);
  if (trend.kind === 'growth') {
    const up = trend.percent >= 0;
    return (
      <p className={`mt-2 flex items-center gap-1 text-sm ${up ? 'text-success' : 'text-danger'}`}>
        <TrendingUp size={16} className={up ? '' : 'rotate-180'} />
        {growthText(trend.percent)}
      </p>
    );
  }
  if (trend.kind === 'new')
    return (
      <p className="mt-2 flex items-center gap-1 text-sm text-success">
        <TrendingUp size={16} />
        Nieuw dit jaar
      </p>
    );
  if (trend.kind === 'no_data') return <p className="mt-2 text-sm text-text-muted">Geen data beschikbaar</p>;
  return null;
}

function ContactRow({ contact, onView, onEdit }: { contact: BusinessContact; onView: () => void; onEdit: () => void }) {
  const stop = (e: { stopPropagation: () => void }) => e.stopPropagation();
  return (
    <li className="flex cursor-pointer items-center gap-3 rounded-lg p-3 hover:bg-bg" {...recordOpener<HTMLLIElement>(contact.id, onView)}>
      <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-gradient-to-br from-accent-primary to-accent-secondary text-sm font-semibold text-white">
        {initials(contact)}
      </div>
      <div className="min-w-0 flex-1">
        <p className="flex flex-wrap items-center gap-2 font-medium text-text-primary">
          {fullName(contact)}
          {contact.is_primary && (
            <Badge tone="info" size="sm">
              Primair
            </Badge>
          )}
          {contact.receives_invoices && (
            <Badge tone="success" size="sm" icon={<Receipt size={12} />}>
              Facturen
            </Badge>
          )}
        </p>
        {contact.role && <p className="text-xs text-text-muted">{contact.role}</p>}
      </div>
      <div className="flex items-center gap-1 text-text-muted">
        {contact.email && (
          <a href={`mailto:${contact.email}`} title={contact.email} aria-label={contact.email} className="rounded-md p-2 hover:text-accent-primary" onClick={stop}>
            <Mail size={16} />
          </a>
        )}
        {contact.phone && (
          <a href={`tel:${contact.phone}`} title={contact.phone} aria-label={contact.phone} className="rounded-md p-2 hover:text-accent-primary" onClick={stop}>
            <Phone size={16} />
          </a>
        )}
        <button
          type="button"
          title="Bewerken"
          aria-label="Bewerken"
          className="rounded-md p-2 hover:text-accent-primary"
          onClick={(e) => {
            stop(e);
            onEdit();
          }}
        >
          <Pencil size={16} />
        </button>
      </div>
    </li>
  );
}

/** One relation: where it is, its data, what was invoiced, its contacts and latest invoices. */
export function BusinessDetail({ record, dispatch }: FrontProps<'business_detail'>) {
  const [business, setBusiness] = useState<Business>(record);
  const [invoices, setInvoices] = useState<Invoice[]>([]);
  const [creditNotes, setCreditNotes] = useState<CreditNote[]>([]);
  const [contacts, setContacts] = useState<BusinessContact[]>([]);
  const [loadingInvoices, setLoadingInvoices] = useState(true);
  const [loadingContacts, setLoadingContacts] = useState(true);
  // A part that did not load says so instead of showing an empty relation.
  const [invoicesFailed, setInvoicesFailed] = useState(false);
  const [contactsFailed, setContactsFailed] = useState(false);
  // A screen over the detail may have stored one of its invoices: it reads
  // them again when it shows again, the old figures standing meanwhile.
  const round = useShownRound();

  useEffect(() => {
    let live = true;
    const id = record.id;
    // A fresh copy of the same relation keeps what is shown until the saved values are read back.
    setBusiness((shown) => (shown.id === id ? shown : record));
    // Saving in the editor answers nothing, so the saved values are read back here.
    getBusinesses()
      .then((list) => {
        const saved = list.find((b) => b.id === id);
        if (live && saved) setBusiness(saved);
      })
      .catch((e: unknown) => console.error('Failed to load business:', e));
    Promise.all([getInvoices(), getCreditNotes()])
      .then(([allInvoices, allCreditNotes]) => {
        if (!live) return;
        setInvoicesFailed(false);
        setInvoices(allInvoices.filter((i) => i.business_id === id));
        setCreditNotes(allCreditNotes.filter((c) => c.business_id === id));
      })
      .catch((e: unknown) => {
        console.error('Failed to load invoices:', e);
        if (live) setInvoicesFailed(true);
      })
      .finally(() => live && setLoadingInvoices(false));
    getBusinessContacts(id)
      .then((list) => {
        if (!live) return;
        setContactsFailed(false);
        setContacts(list);
      })
      .catch((e: unknown) => {
        console.error('Failed to load contacts:', e);
        if (live) setContactsFailed(true);
      })
      .finally(() => live && setLoadingContacts(false));
    return () => {
      live = false;
    };
  }, [record, round]);

  const figures = useMemo(() => relationFigures(invoices, creditNotes, new Date().getFullYear()), [invoices, creditNotes]);
  const latest = useMemo(() => latestInvoices(invoices), [invoices]);
  const primary = primaryContact(contacts);

  const addContact = () => dispatch({ type: 'open', screen: 'contact_editor', record: { contact: null, businessId: business.id } });
  const muted = 'text-text-muted';

  return (
    <FrontFrame
      screen="business_detail"
      wide
      title={business.name}
      bar={
        <ActionBar
          onBack={() => dispatch({ type: 'close', screen: 'business_detail' })}
          actions={[
            {
              id: 'edit',
              label: 'Bewerken',
              icon: <Pencil size={16} />,
              align: 'right',
              onClick: () => dispatch({ type: 'open', screen: 'business_editor', record: business }),
            },
          ]}
        />
      }
    >
      <div className="grid gap-6 lg:grid-cols-5">
        <div className="space-y-6 lg:col-span-2">
          <SectionCard icon={<MapPin size={20} />} title="Locatie">
            {business.address ? (
              <div className="space-y-2 text-sm">
                <p className="text-text-primary">{business.address}</p>
                <OutsideLink href={mapsUrl(business.address)}>Open in Google Maps</OutsideLink>
              </div>
            ) : (
              <p className={`text-sm ${muted}`}>Geen adres opgegeven</p>
            )}
          </SectionCard>

          <SectionCard icon={<Info size={20} />} title="Algemene Informatie">
            <div className="space-y-4">
              <InfoLine label="ADRES">
                <span className="flex items-start gap-2">
                  <MapPin size={16} className={`mt-0.5 shrink-0 ${muted}`} />
                  {business.address || 'Geen adres opgegeven'}
                </span>
              </InfoLine>
              <InfoLine label="PRIMAIR CONTACT">
                {loadingContacts ? (
                  'Laden...'
                ) : primary ? (
                  <div className="space-y-1">
                    <p className="font-medium">{fullName(primary)}</p>
                    {primary.phone && (
                      <p className="flex items-center gap-2 text-text-secondary">
                        <Phone size={14} />
                        {primary.phone}
                      </p>
                    )}
                    {primary.email && (
                      <p className="flex items-center gap-2 text-text-secondary">
                        <Mail size={14} />
                        {primary.email}
                      </p>
                    )}
                  </div>
                ) : (
                  '-'
                )}
              </InfoLine>
            </div>
          </SectionCard>

          <SectionCard icon={<Building2 size={20} />} title="Administratie">
            <div className="space-y-4">
              {business.kvk_number && <InfoLine label="KVK-NUMMER">{business.kvk_number}</InfoLine>}
              {business.vat_number && <InfoLine label="BTW-ID">{business.vat_number}</InfoLine>}
              {business.website && (
                <InfoLine label="WEBSITE">
                  <OutsideLink href={websiteUrl(business.website)}>{business.website}</OutsideLink>
                </InfoLine>
              )}
              {business.email && (
                <InfoLine label="E-MAIL">
                  <ContactLink href={`mailto:${business.email}`} icon={<Mail size={14} />}>
                    {business.email}
                  </ContactLink>
                </InfoLine>
              )}
              {business.phone && (
                <InfoLine label="TELEFOON">
                  <span className="flex items-center gap-2">
                    <Phone size={14} />
                    {business.phone}
                  </span>
                </InfoLine>
              )}
              <InfoLine label="BRANCHE">-</InfoLine>
            </div>
          </SectionCard>
        </div>

        <div className="space-y-6 lg:col-span-3">
          <div className="grid gap-6 md:grid-cols-2">
            <Card data-testid="relation-invoiced">
              <p className="text-sm text-text-secondary">Totaal Gefactureerd (YTD)</p>
              <p className="mt-2 text-3xl font-semibold text-accent-primary">{invoicesFailed ? NOT_LOADED : formatCurrency(figures.thisYear)}</p>
              {!invoicesFailed && <TrendLine thisYear={figures.thisYear} lastYear={figures.lastYear} />}
            </Card>
            <Card data-testid="relation-outstanding">
              <p className="text-sm text-text-secondary">Openstaand Saldo</p>
              <p className="mt-2 text-3xl font-semibold text-warning">{invoicesFailed ? NOT_LOADED : formatCurrency(figures.outstanding)}</p>
              {!invoicesFailed && (
                <p className={`mt-2 flex items-center gap-1 text-sm ${muted}`}>
                  <Clock size={16} />
                  {`${figures.openCount} facturen nog te ontvangen`}
                </p>
              )}
            </Card>
          </div>

          <SectionCard
            icon={<Users size={20} />}
            title="Contactpersonen"
            action={
              <button type="button" className="btn-primary px-3! py-1.5! text-xs!" onClick={addContact}>
                <UserPlus size={16} />
                Contact Toevoegen
              </button>
            }
          >
            {loadingContacts ? (
              <p aria-busy="true" className={`text-sm ${muted}`}>Laden...</p>
            ) : contactsFailed ? (
              <p className="text-sm text-danger">{NOT_LOADED_TEXT}</p>
            ) : contacts.length > 0 ? (
              <ul className="divide-y divide-border">
                {contacts.map((c) => (
                  <ContactRow
                    key={c.id}
                    contact={c}
                    onView={() => dispatch({ type: 'open', screen: 'contact_detail', record: { contact: c, business } })}
                    onEdit={() => dispatch({ type: 'open', screen: 'contact_editor', record: { contact: c, businessId: business.id } })}
                  />
                ))}
              </ul>
            ) : (
              <div className="flex flex-col items-center gap-2 py-6 text-center">
                <Users size={36} className="text-text-muted opacity-40" />
                <p className="text-sm text-text-secondary">Geen contactpersonen</p>
                <button type="button" className="text-sm font-medium text-accent-primary hover:underline" onClick={addContact}>
                  Voeg eerste contact toe
                </button>
              </div>
            )}
          </SectionCard>

          <SectionCard icon={<FileText size={20} />} title="Laatste Facturen">
            {loadingInvoices ? (
              <p className={`text-sm ${muted}`}>Laden...</p>
            ) : invoicesFailed ? (
              <p className="text-sm text-danger">{NOT_LOADED_TEXT}</p>
            ) : latest.length > 0 ? (
              <table className="w-full text-sm">
                <thead className="text-xs text-text-muted">
                  <tr className="border-b border-border">
                    <th className="py-2 text-left font-medium">FACTUURNR.</th>
                    <th className="py-2 text-left font-medium">DATUM</th>
                    <th className="py-2 text-right font-medium">BEDRAG</th>
                    <th className="py-2 text-right font-medium">STATUS</th>
                  </tr>
                </thead>
                <tbody>
                  {latest.map((i) => {
                    const badge = invoiceStatusBadges[i.status] ?? invoiceStatusBadges.draft;
                    return (
                      <tr key={i.id} className="border-b border-border last:border-0">
                        <td className="py-2 font-medium text-text-primary">{i.invoice_number}</td>
                        <td className="py-2 text-text-secondary">{formatDate(i.invoice_date)}</td>
                        <td className="py-2 text-right text-text-primary">{formatCurrency(i.total)}</td>
                        <td className="py-2 text-right">
                          <Badge tone={badge.tone} size="sm">
                            {badge.label}
                          </Badge>
                        </td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            ) : (
              <div className="flex flex-col items-center gap-2 py-6 text-center">
                <FileText size={36} className="text-text-muted opacity-40" />
                <p className="text-sm text-text-secondary">Geen facturen</p>
              </div>
            )}
          </SectionCard>
        </div>
      </div>
    </FrontFrame>
  );
}
