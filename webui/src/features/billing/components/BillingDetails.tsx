// Who the invoices are made out to. A VAT number is checked with the EU register after saving.
import { useEffect, useState, type FormEvent } from 'react';
import { showError, showSuccess } from '../../../components/ui/toast';
import { errorText } from '../../../lib/errors';
import { currentSettings, useAuthStore, useUserSettings } from '../../../entities/auth';
import { Section } from './parts';

const FIELDS = [
  ['name', 'Name', 'name'],
  ['company', 'Company', 'organization'],
  ['address', 'Address', 'street-address'],
  ['city', 'City', 'address-level2'],
  ['postalCode', 'Postal code', 'postal-code'],
] as const;

const COUNTRIES = [
  ['', 'Choose a country'],
  ['AT', 'Austria'],
  ['BE', 'Belgium'],
  ['DE', 'Germany'],
  ['DK', 'Denmark'],
  ['ES', 'Spain'],
  ['FR', 'France'],
  ['HU', 'Hungary'],
  ['IE', 'Ireland'],
  ['IT', 'Italy'],
  ['NL', 'Netherlands'],
  ['PL', 'Poland'],
  ['SE', 'Sweden'],
  ['GB', 'United Kingdom'],
  ['US', 'United States'],
  ['OTHER', 'Another country'],
] as const;

const VAT_POLL_MS = 2_000;
const VAT_POLL_TRIES = 15;

type Fields = Record<(typeof FIELDS)[number][0] | 'country' | 'vatNumber', string>;

function fieldsOf(settings: Record<string, unknown> | null): Fields {
  const s = (k: string) => (typeof settings?.[k] === 'string' ? (settings[k] as string) : '');
  return { name: s('name'), company: s('company'), address: s('address'), city: s('city'), postalCode: s('postalCode'), country: s('country'), vatNumber: s('vatNumber') };
}

export function BillingDetails() {
  const settings = useUserSettings();
  const [fields, setFields] = useState<Fields>(() => fieldsOf(settings));
  const [saving, setSaving] = useState(false);
  const [checking, setChecking] = useState(false);
  const vatStatus = settings?.['vatStatus'];

  useEffect(() => {
    if (!currentSettings()) void useAuthStore.getState().refreshUserSettings();
  }, []);
  useEffect(() => {
    if (!saving) setFields(fieldsOf(settings));
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a reload from the server replaces what the user typed, never a save in flight (nor its end)
  }, [settings]);
  // The register answers in a few seconds: ask again until the status is no longer pending.
  useEffect(() => {
    if (!checking) return;
    let tries = 0;
    const timer = setInterval(() => {
      const status = currentSettings()?.['vatStatus'];
      if (status !== 'pending' || ++tries > VAT_POLL_TRIES) {
        setChecking(false);
        return;
      }
      void useAuthStore.getState().refreshUserSettings();
    }, VAT_POLL_MS);
    return () => clearInterval(timer);
  }, [checking]);

  const save = async (e: FormEvent) => {
    e.preventDefault();
    setSaving(true);
    try {
      await useAuthStore.getState().updateBillingInfo({ ...fields, vatNumber: fields.vatNumber.trim() || null });
      showSuccess('Billing details saved');
      setChecking(!!fields.vatNumber.trim() && currentSettings()?.['vatStatus'] === 'pending');
    } catch (err) {
      showError('Error', errorText(err));
    } finally {
      setSaving(false);
    }
  };

  const set = (k: keyof Fields) => (e: { target: { value: string } }) => setFields((f) => ({ ...f, [k]: e.target.value }));
  return (
    <Section id="billing-details" title="Billing details">
      <form className="details-form" onSubmit={save}>
        {FIELDS.map(([key, label, auto]) => (
          <label key={key} className="field">
            <span>{label}</span>
            <input value={fields[key]} onChange={set(key)} autoComplete={auto} />
          </label>
        ))}
        <label className="field">
          <span>Country</span>
          <select value={fields.country} onChange={set('country')}>
            {COUNTRIES.map(([code, name]) => (
              <option key={code} value={code}>
                {name}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span>VAT number</span>
          <input value={fields.vatNumber} onChange={set('vatNumber')} placeholder="e.g. HU12345678" />
        </label>
        {vatStatus === 'pending' || checking ? (
          <p className="notice" role="status">
            Checking with VIES… this usually takes a few seconds.
          </p>
        ) : vatStatus === 'verified' || vatStatus === 'valid' ? (
          <p className="notice notice-success" role="status">
            Verified by VIES. Eligible EU business purchases are invoiced under reverse charge.
          </p>
        ) : vatStatus === 'invalid' ? (
          <p className="form-error" role="status">
            VIES did not confirm this VAT number. Check it and save again.
          </p>
        ) : null}
        <div className="row-actions">
          <button type="submit" className="primary" disabled={saving}>
            {saving ? 'Saving…' : 'Save details'}
          </button>
        </div>
      </form>
    </Section>
  );
}
