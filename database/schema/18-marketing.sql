-- Marketing: e-mail newsletters with their recipients, and the common
-- phrases of the SMS wizard. Dates are text yyyy/mm/dd.

-- One newsletter per number; numbers are unique over every company
-- ("M" + Taiwanese year + month + day + a daily sequence).
create table mail_m (
  comp text default '',
  mail_no text default '' not null,
  mail_date text default '',
  mail_title text default '',
  mail_body text default '',
  mail_sdate text default '',
  mail_smtp text default '',
  mail_sendmail text default '',
  mail_memo text default '',
  mail_username text default '',
  mail_pas text default '',
  primary key (mail_no)
);
create index mail_m_comp on mail_m (comp, mail_no);

-- The recipients of a newsletter; an address may repeat (a text file
-- read twice), so rows are kept by the hidden row id.
create table mail_cus (
  qrowid QROWID,
  comp text default '',
  mail_no text default '',
  mail_cusmail text default '',
  mail_cus text default ''
);
create index mail_cus_letter on mail_cus (mail_no, comp);

-- Phrases of the SMS wizard, shared by every company, each under its own
-- number; rows are written by the hidden row id.
create table sms (
  qrowid QROWID,
  sms_no integer,
  sms_type text default '',
  sms_memo text default ''
);
create unique index sms_number on sms (sms_no);

-- Appointments of the company's users (sch_user the user's name); the home
-- page recalls the user's own marked ones ("Y") from today on.
create table schedule (
  qrowid QROWID,
  comp text default '',
  sch_user text default '',
  sch_date text default '',
  sch_time text default '',
  sch_cus text default '',
  sch_att text default '',
  sch_tel text default '',
  sch_add text default '',
  sch_title text default '',
  sch_memo text default '',
  sch_hit text default ''
);
create index schedule_date on schedule (comp, sch_date);

-- Marketing activities, one per number and company: Taiwanese year + month
-- + a six-digit sequence. Their attached files are rec_doc rows of kind
-- "活動".
create table active_m (
  comp text default '' not null,
  act_no text default '' not null,
  act_date text default '',
  act_from text default '',
  act_to text default '',
  act_title text default '',
  act_add text default '',
  act_memo text default '',
  act_ip text default '',
  act_name text default '',
  act_tel text default '',
  act_att text default '',
  act_state text default '',
  act_fax text default '',
  primary key (comp, act_no)
);

-- The tasks of an activity, each for one user (list_att the user's name);
-- sn is renumbered at every save, so rows are kept by the hidden row id.
-- The activity's name, customer name and number are copied in.
create table active_list (
  qrowid QROWID,
  comp text default '',
  act_no text default '',
  sn integer,
  list_att text default '',
  list_tdate text default '',
  list_type text default '',
  list_spec text default '',
  list_state text default '',
  list_rdate text default '',
  act_title text default '',
  act_name text default '',
  act_ip text default ''
);
create index active_list_activity on active_list (comp, act_no);
create index active_list_user on active_list (comp, list_att, list_tdate);
