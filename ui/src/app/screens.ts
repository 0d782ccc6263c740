import * as dashboard from '../features/dashboard';
import * as design from '../features/design';
import * as expenses from '../features/expenses';
import * as invoices from '../features/invoices';
import * as quotes from '../features/quotes';
import * as relations from '../features/relations';
import * as reports from '../features/reports';
import * as settings from '../features/settings';
import * as vat from '../features/vat';
import type { FrontScreens, Pages } from '../lib/navigation';

const features = [dashboard, relations, quotes, invoices, expenses, vat, reports, settings, design];

/** Every page of the sidebar that a feature draws. */
export const pages: Pages = Object.assign({}, ...features.map((f) => f.pages)) as Pages;

/** Every front screen that a feature draws. */
export const fronts: FrontScreens = Object.assign({}, ...features.map((f) => f.fronts)) as FrontScreens;
