#!/usr/bin/python3
# Writes the small statements in national code pages that the encoding
# detection tests read (the output is committed; the texts are made up).
samples = {
 "ru1251": ("cp1251", "Дата операции;Описание;Приход;Расход\n03.05.2021;Перевод средств на карту Иванова;0;1500,00\n04.05.2021;Оплата услуг связи МТС;0;450,00\n05.05.2021;Зарплата за апрель;85000,00;0\n"),
 "rukoi8": ("koi8_r", "Дата операции;Описание;Приход;Расход\n03.05.2021;Перевод средств на карту Иванова;0;1500,00\n04.05.2021;Оплата услуг связи МТС;0;450,00\n05.05.2021;Зарплата за апрель;85000,00;0\n"),
 "pl1250": ("cp1250", "Data operacji;Opis operacji;Kategoria;Kwota;Saldo po operacji\n2021-03-01;Przelew za mieszkanie - czynsz marzec;Mieszkanie;-1500,00;2500,00\n2021-03-02;Zakupy spożywcze Żabka Łódź;Jedzenie;-45,20;2454,80\n2021-03-05;Wynagrodzenie za luty, zaliczka;Wpływy;4200,00;6654,80\n"),
 "cz1250": ("cp1250", "Datum;Popis;Částka\n01.03.2021;Platba kartou Řeznictví Černý;-250,00\n02.03.2021;Převod na spořicí účet;-1000,00\n"),
 "gr1253": ("cp1253", "Ημερομηνία;Περιγραφή;Ποσό\n01/03/2021;Πληρωμή λογαριασμού ρεύματος ΔΕΗ;-85,40\n02/03/2021;Μισθοδοσία Φεβρουαρίου;1250,00\n"),
 "sjis": ("shift_jis", "日付,摘要,金額\n2021/03/01,コンビニエンスストア 東京駅前店,-540\n2021/03/02,給与振込 株式会社サンプル,250000\n2021/03/05,電気料金 口座振替,-6200\n"),
 "gb": ("gb18030", "交易日期,摘要,金额\n2021-03-01,超市购物 北京朝阳店,-128.50\n2021-03-02,工资收入 三月份,8500.00\n2021-03-05,水电费 自动扣款,-230.00\n"),
 "de1252": ("cp1252", "Buchungstag;Verwendungszweck;Empfänger;Betrag\n01.03.2021;Miete März;Müller Hausverwaltung;-850,00\n02.03.2021;Gehalt Februar;Bäckerei Schäfer GmbH;2100,00\n05.03.2021;Einkauf Straßenfest;Kiosk Größe;-12,50\n"),
 "fr1252": ("cp1252", "Date;Libellé;Montant\n01/03/2021;Prélèvement électricité à Paris;-85,40\n02/03/2021;Virement reçu de société Générale;1250,00\n05/03/2021;Carte bancaire café crème;-3,20\n"),
 "es1252": ("cp1252", "Fecha;Descripción;Importe\n01/03/2021;Pago con tarjeta en Panadería Muñoz;-12,30\n02/03/2021;Nómina de febrero, compañía;1800,00\n05/03/2021;Recibo señal teléfono móvil;-25,00\n"),
 "nordic1252": ("cp1252", "Bokföringsdag;Belopp;Mottagare;Rubrik\n2021-03-01;-250,00;Åhléns City;Kortköp Göteborg\n2021-03-02;1800,00;Försäkringskassan;Lön för februari\n2021-03-05;-99,00;Bjørn Ærø Øst;Köp i butik\n"),
}
for k, (enc, t) in samples.items():
    with open(k + ".csv", "wb") as f:
        f.write(t.encode(enc))
