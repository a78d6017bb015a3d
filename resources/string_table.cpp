/*
 * Maps ids to Russian interface texts held in one constant table and builds finished strings from
 * them. StringText finds an entry and returns a view of it, StringTexts copies a batch into owned
 * strings, and FillText reads an entry as a pattern, handing one argument at a time to
 * AppendArgument, which formats it and lets Grouped space the digits of long numbers. A
 * compile-time check keeps the table in the order the search depends on. There is no mutable
 * shared state, so calls need no setup and no particular order. An id without an entry comes out
 * as an empty text, not as an error.
 */
#include "resources/string_table.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

// One row of the table. Rows are written with positional braces, {id, text}, so the order of these
// two fields is part of the table's format. Both fields can be initialized at compile time, which
// lets the whole table be constexpr and be checked by the compiler.
struct Entry {
    // The search key. What counts is the enumerator's numeric value, not the topic or the wording:
    // a new row goes between the neighbours whose values enclose its own, and renumbering ids
    // means moving their rows too.
    StringId id;
    // Refers to a string literal, which lives as long as the program, so the view needs no owner
    // and does not dangle. A literal split over several source lines is joined without a space, so
    // the space between two words must stand inside one of the pieces.
    std::string_view text;
};

// Sorted by id, so a lookup is a binary search.
constexpr Entry kEntries[] = {
    {StringId::kVersionText, "версия %d.%02d"},
    {StringId::kErrHeaterOff, "Нагреватель отключен"},
    {StringId::kErrMeasHeaterShort,
     "Слишком низкое сопротивление нагревателя измерительного канала (замыкание)"},
    {StringId::kErrMeasHeaterOpen,
     "Слишком высокое сопротивление нагревателя измерительного канала (обрыв)"},
    {StringId::kErrRefHeaterShort,
     "Слишком низкое сопротивление нагревателя сравнительного канала (замыкание)"},
    {StringId::kErrRefHeaterOpen,
     "Слишком высокое сопротивление нагревателя сравнительного канала (обрыв)"},
    {StringId::kErrSemiLayerShort,
     "Слишком низкое сопротивление полупроводникового слоя (замыкание)"},
    {StringId::kErrSemiLayerOpen, "Слишком высокое сопротивление полупроводникового слоя  (обрыв)"},
    {StringId::kErrConcentrationDivZero,
     "При вычислении концентрации возникла ошибка деления на ноль"},
    {StringId::kErrTemperatureUnstable,
     "За время таймаута не удалось достигнуть стабилизации температуры с заданной точностью"},
    {StringId::kErrDriverCurrentDivZero,
     "При вычислении величины тока драйвера 4-20мА возникла ошибка деления на ноль"},
    {StringId::kErrHumiditySensor,
     "При считывании данных с датчика температуры и влажности HTS221 произошла ошибка"},
    {StringId::kErrUnknown, "Неизвестная ошибка"},
    {StringId::kCaptionWarning, "Внимание!"},
    {StringId::kCaptionError, "Ошибка!"},
    {StringId::kPortNotConfigured, "В настройках не задан порт обмена.\nОпрос прибора невозможен."},
    {StringId::kPortOpenFailed,
     "Нет доступа к порту обмена.\nПорт не найден или занят другим приложением.\nОпрос прибора "
     "невозможен."},
    {StringId::kTabDeviceParameters, "Параметры прибора"},
    {StringId::kColumnParameterName, "Название параметра"},
    {StringId::kColumnValue, "Значение"},
    {StringId::kRowModbusId, "Идентификатор MODBUS"},
    {StringId::kTabCalibration, "Калибровка сенсора"},
    {StringId::kEventPowerOn, "Питание включено"},
    {StringId::kEventPowerOff, "Питание выключено"},
    {StringId::kEventBatteryLow, "Низкий заряд батареи"},
    {StringId::kEventBatteryNormal, "Нормальный заряд батареи"},
    {StringId::kEventMeasureStarted, "Измерение запущено"},
    {StringId::kEventMeasureStopped, "Измерение остановлено"},
    {StringId::kEventAveragingStarted, "Усреднение начато"},
    {StringId::kEventAveragingFinished, "Усреднение завершено"},
    {StringId::kEventChannelFaulty, "Канал %u неисправен"},
    {StringId::kEventChannelHealthy, "Канал %u исправен"},
    {StringId::kEventStartAutocalOn, "Автокалибровка при запуске включена"},
    {StringId::kEventStartAutocalOff, "Автокалибровка при запуске выключена"},
    {StringId::kEventContinuousMode, "Установлены постоянные измерения"},
    {StringId::kEventOnDemandMode, "Установлены измерения по требованию"},
    {StringId::kEventSoundChanged, "Изменены настройки звукового оповещения"},
    {StringId::kEventDisplaySleepNever, "Выключение индикатора не производится"},
    {StringId::kEventDisplaySleepAfter, "Выключение индикатора через %u минут"},
    {StringId::kEventLowBatteryBrightness, "Установлена яркость при низком заряде: %u единиц"},
    {StringId::kEventPollPeriod, "Установлен период опроса датчиков %u секунд"},
    {StringId::kEventHeatedPollPeriod, "Установлен период опроса нагреваемых датчиков %u секунд"},
    {StringId::kEventStorePeriod, "Установлен период сохранения измерений %u секунд"},
    {StringId::kEventAveragingLength, "Установлена длительность усреднения %u минут"},
    {StringId::kEventClockChanged, "Изменено время устройства"},
    {StringId::kEventModbusAddress, "Установлен MODBUS адрес устройства: %u"},
    {StringId::kEventModbusRate, "Установлена скорость обмена по MODBUS %u bps"},
    {StringId::kEventSensorFound, "При сканировании обнаружен датчик на канале %u"},
    {StringId::kEventPasswordChanged, "Изменен пароль доступа"},
    {StringId::kEventChannelOn, "Канал %u включен"},
    {StringId::kEventChannelOff, "Канал %u выключен"},
    {StringId::kEventCalibratedC1, "Выполнена калибровка канала %u в точке C1, значение %f"},
    {StringId::kEventCalibratedC2, "Выполнена калибровка канала %u в точке C2, значение %f"},
    {StringId::kEventThresholdUp1, "В канале %u установлено значение порога 1 вверх, значение %f"},
    {StringId::kEventThresholdUp2, "В канале %u установлено значение порога 2 вверх, значение %f"},
    {StringId::kEventThresholdDown1, "В канале %u установлено значение порога 1 вниз, значение %f"},
    {StringId::kEventThresholdDown2, "В канале %u установлено значение порога 2 вниз, значение %f"},
    {StringId::kEventAutocalOn, "Включена автокалибровка канала %u"},
    {StringId::kEventAutocalOff, "Выключена автокалибровка канала %u"},
    {StringId::kEventDisplayUnitChanged, "Изменены единицы отображения канала %u на "},
    {StringId::kEventStandardPoll, "В канале %u установлен стандартный цикл опроса"},
    {StringId::kEventEconomyPoll, "В канале %u установлен экономный цикл опроса"},
    {StringId::kEventFactoryReset, "В канале %u выполнен сброс к заводским настройкам"},
    {StringId::kColumnDateTime, "Дата/время"},
    {StringId::kColumnEvent, "Событие"},
    {StringId::kJournalNotRead, "Журнал не прочитан"},
    {StringId::kJournalReading, "Производится чтение..."},
    {StringId::kJournalReadFailed, "Чтение журнала не удалось"},
    {StringId::kJournalEmpty, "Журнал пуст"},
    {StringId::kFileSaveFailed, "Сохранение файла не удалось."},
    {StringId::kTabEventJournal, "Журнал событий"},
    {StringId::kTabMeasurementJournal, "Журнал измерений"},
    {StringId::kTabAveragingJournal, "Журнал усреднений"},
    {StringId::kColumnChannel, "Канал %u"},
    {StringId::kTabMeasurements, "Измерения"},
    {StringId::kColumnChannelNumber, "Канал"},
    {StringId::kColumnAnalyte, "Компонент"},
    {StringId::kColumnReading, "Показания"},
    {StringId::kColumnChannelState, "Состояние"},
    {StringId::kColumnEnvironmentParameter, "Параметр"},
    {StringId::kMeasurementsPortNotConfigured, "В настройках приложения не задан порт обмена!"},
    {StringId::kChannelDisabled, "канал отключен"},
    {StringId::kChannelSensorFaulty, "датчик неисправен"},
    {StringId::kChannelThreshold1, "превышен порог 1"},
    {StringId::kChannelThreshold2, "превышен порог 2"},
    {StringId::kChannelThreshold1Down, "превышен порог 1 (вниз)"},
    {StringId::kChannelThreshold2Down, "превышен порог 2 (вниз)"},
    {StringId::kMeasurementsPortOpenFailed,
     "Нет доступа к порту обмена! Порт отсутствует или занят другим приложением."},
    {StringId::kMeasurementsLinkError, "Ошибка обмена! Прибор не подключен или не отвечает."},
    {StringId::kMeasurementsNotRead, "Измерения не прочитаны"},
    {StringId::kMeasurementsNoSensors, "Датчики не подключены"},
    {StringId::kRowChamber, "Камера"},
    {StringId::kRowChamberTemperature, "Температура"},
    {StringId::kRowChamberHumidity, "Влажность"},
    {StringId::kRowBattery, "Аккумулятор"},
    {StringId::kRowBatteryState, "Состояние"},
    {StringId::kRowBatteryVoltage, "Напряжение"},
    {StringId::kRowBatteryTemperature1, "Температура 1"},
    {StringId::kBatteryAbsent, "отсутствует"},
    {StringId::kBatteryCharging, "идет заряд..."},
    {StringId::kBatteryFull, "полностью заряжен"},
    {StringId::kBatteryTooCold, "низкая температура!"},
    {StringId::kBatteryTooHot, "высокая температура!"},
    {StringId::kBatteryCharge, "заряд %u%%"},
    {StringId::kRowBatteryTemperature2, "Температура 2"},
    {StringId::kTabSensorParameters, "Параметры сенсора"},
    {StringId::kColumnValueToWrite, "Значение для записи"},
    {StringId::kColumnValueRead, "Считанное значение"},
    {StringId::kRowSensorParameters, "Параметры сенсора"},
    {StringId::kRowSerialNumber, "Серийный номер"},
    {StringId::kRowManufactureDate, "Дата изготовления"},
    {StringId::kRowCalibrationDate, "Дата калибровки"},
    {StringId::kRowAnalyteCode, "Код аналита"},
    {StringId::kRowRangeNumber, "Номер диапазона"},
    {StringId::kRowUnits, "Единицы измерения"},
    {StringId::kRowHighLimit, "Верхний предел измерения"},
    {StringId::kRowLowLimit, "Нижний предел измерения"},
    {StringId::kRowManufacturer, "Название производителя"},
    {StringId::kRowSensorParametersRead, "Считанные параметры сенсора"},
    {StringId::kRowSensorType, "Тип сенсора"},
    {StringId::kRowSensorFirmware, "Версия ПО сенсора"},
    {StringId::kRowV1S1, "V1/S1"},
    {StringId::kRowC1, "C1"},
    {StringId::kRowV2S2, "V2/S2"},
    {StringId::kRowC2, "C2"},
    {StringId::kRowResolution, "Разрешение"},
    {StringId::kRowChannelParameters, "Параметры канала"},
    {StringId::kRowChannelPolling, "Опрос канала"},
    {StringId::kRowAutocalibration, "Автокалибровка"},
    {StringId::kRowPollType, "Тип опроса"},
    {StringId::kRowUpperThreshold1, "Верхний порог 1"},
    {StringId::kRowUpperThreshold2, "Верхний порог 2"},
    {StringId::kRowLowerThreshold1, "Нижний порог 1"},
    {StringId::kRowLowerThreshold2, "Нижний порог 2"},
    {StringId::kRowDisplayUnits, "Единицы отображения"},
    {StringId::kNotSet, "не установлен"},
    {StringId::kCaptionWrite, "Запись"},
    {StringId::kWriteSucceeded, "Запись выполнена успешно."},
    {StringId::kWriteFailed, "Запись не удалась! Прибор или датчик не подключен или не отвечает."},
    {StringId::kWritePartial, "Запись выполнена частично!"},
    {StringId::kRowDeviceParametersRead, "Считанные параметры прибора"},
    {StringId::kRowDeviceFirmware, "Версия ПО прибора"},
    {StringId::kRowEventRecords, "Записей в журнале событий"},
    {StringId::kRowMeasurementRecords, "Записей в журнале измерений"},
    {StringId::kRowAveragingRecords, "Записей в журнале усреднений"},
    {StringId::kRowDeviceTime, "Время прибора"},
    {StringId::kRowDeviceParameters, "Параметры прибора"},
    {StringId::kRowVerificationDate, "Дата поверки"},
    {StringId::kRowPollingParameters, "Параметры опроса каналов"},
    {StringId::kRowMeasurementMode, "Тип измерений"},
    {StringId::kRowStandardPeriod, "Стандартный период опроса (сек)"},
    {StringId::kRowEconomyPeriod, "Экономный период опроса (сек)"},
    {StringId::kRowStorePeriod, "Период сохранения (сек)"},
    {StringId::kRowAveragingLength, "Длительность усреднения (мин)"},
    {StringId::kRowAlarm, "Оповещение"},
    {StringId::kRowAlarmFaults, "Неисправности"},
    {StringId::kRowAlarmThresholds, "Превышение порогов"},
    {StringId::kRowAlarmLowBattery, "Низкий заряд батареи"},
    {StringId::kRowDisplay, "Индикатор"},
    {StringId::kRowSleep, "Переход в сон (мин)"},
    {StringId::kRowBrightness, "Яркость"},
    {StringId::kRowLowBatteryBrightness, "Яркость при низком заряде"},
    {StringId::kRowPcLink, "Связь с ПК"},
    {StringId::kRowLinkRate, "Скорость соединения (bps)"},
    {StringId::kTabTerminal, "Терминал"},
    {StringId::kColumnSent, "Отправлено"},
    {StringId::kColumnReceived, "Принято"},
    {StringId::kUnitsNotSupported, "Выбранные единицы измерения датчика не поддерживаются"},
    {StringId::kDisplayUnitsNotSupported,
     "Выбранные единицы отображения измерений датчика не поддерживаются"},
    {StringId::kEventDeviceRestarted, "Выполнен перезапуск прибора"},
    {StringId::kRestartRequired, "Требуется перезапуск приложения"},
    {StringId::kEventMaintenanceDays, "Установлен период техобслуживания %u дн."},
    {StringId::kEventMaintenanceMonths, "Установлен период техобслуживания %u мес."},
    {StringId::kEventMaintenanceDate, "Установлена дата последнего техобслуживания: "},
    {StringId::kEventLowBatteryLevel, "Установлено значение низкого заряда батареи: %u%%"},
    {StringId::kRowMaintenancePeriod, "Период техобслуживания"},
    {StringId::kRowLastMaintenance, "Дата последнего ТО"},
    {StringId::kRowLowBatteryLevel, "Значение низкого заряда (%)"},
    {StringId::kAccessCodesNotRead,
     "Сохранённые пароли не прочитаны, до закрытия программы действуют пароли по умолчанию."},
    {StringId::kAccessCodesNotStored,
     "Пароли не сохранены, введённые пароли действуют до закрытия программы."},
    {StringId::kKeyFileExposed,
     "Файл ключа паролей %s доступен другим пользователям и поэтому не используется. Оставьте "
     "доступ к нему только себе (chmod 600) и перезапустите программу."},
    {StringId::kKeyFileForeign,
     "Файл ключа паролей %s принадлежит другому пользователю и не используется. Удалите его и "
     "введите пароли заново в окне \"Пароли\": будет создан новый ключ."},
    {StringId::kKeyFileNotAFile,
     "На месте файла ключа паролей %s находится папка, ссылка или устройство. Удалите или "
     "переименуйте его и введите пароли заново в окне \"Пароли\": будет создан новый ключ."},
    {StringId::kKeyFileWrongSize,
     "Файл ключа паролей %s имеет неверный размер и не используется. Удалите его и введите "
     "пароли заново в окне \"Пароли\": будет создан новый ключ."},
    {StringId::kKeyFileUnusable,
     "Файл ключа паролей %s не удаётся прочитать или создать. Проверьте права доступа к нему и к "
     "его папке."},
    {StringId::kKeyFileMissing,
     "Файл ключа паролей %s не найден, а сохранённые пароли защищены им. Введите пароли заново "
     "в окне \"Пароли\": будет создан новый ключ."},
    {StringId::kAccessCodesDamaged,
     "Сохранённые пароли в файле настроек %s повреждены или защищены другим ключом. Введите "
     "пароли заново в окне \"Пароли\"."},
    {StringId::kProfileUnreadable, "Файл профиля не прочитан. Текущий профиль не изменён."},
    {StringId::kDeviceValuesNotWritable,
     "Дата поверки или дата последнего ТО не является датой, или серийный номер длиннее восьми "
     "цифр. Запись не выполнена."},
    {StringId::kSensorValuesNotWritable,
     "Дата изготовления или дата калибровки не является датой, или серийный номер длиннее "
     "восьми цифр. Запись не выполнена."},
    {StringId::kConfirmFactoryLoad, "Подтвердите загрузку заводских настроек сенсора"},
    {StringId::kConfirmFactorySave, "Подтвердите сохранение заводских настроек сенсора"},
    {StringId::kTraceStart, "Начать лог"},
    {StringId::kTraceStop, "Завершить лог"},
    {StringId::kMeasurementControlled, "управляемые"},
    {StringId::kMeasurementConstant, "постоянные"},
    {StringId::kAutocalibrationOff, "отключена"},
    {StringId::kAutocalibrationOn, "включена"},
    {StringId::kSleepNever, "никогда"},
    {StringId::kSoundOff, "отключено"},
    {StringId::kSoundOn, "включено"},
    {StringId::kPeriodDays, "%d дн."},
    {StringId::kPeriodMonths, "%d мес."},
    {StringId::kPollingForbidden, "запрещен"},
    {StringId::kPollingAllowed, "разрешен"},
    {StringId::kPollEconomy, "экономный"},
    {StringId::kPollStandard, "стандартный"},
    {StringId::kMilliseconds, "%d мс"},
    {StringId::kSeconds, "%d сек"},
    {StringId::kAxisMilliseconds, "%dмс"},
    {StringId::kAxisSeconds, "%dс"},
    {StringId::kUnitDegrees, " град.C"},
    {StringId::kUnitMillivolts, " мВ"},
    {StringId::kTabParameters, "Параметры"},
    {StringId::kTabHeaterPid, "Настройка ПИД"},
    {StringId::kHeaterOn, "Нагрев включен"},
    {StringId::kHeaterOff, "Нагрев выключен"},
    {StringId::kSwitchHeaterOff, "Выключите нагреватель!"},
    {StringId::kLogGraphCaption, "График лога измерений"},
    {StringId::kLogNothing, "нет"},
    {StringId::kLogLayerVoltage, "V на пп слое"},
    {StringId::kLogShuntVoltage, "V на шунте"},
    {StringId::kLogHeaterVoltage, "V на нагревателе"},
    {StringId::kLogPwm, "ШИМ"},
    {StringId::kLogSensorResistance, "R датчика"},
    {StringId::kLogHeaterResistance, "R нагревателя"},
    {StringId::kLogKeyAdc, "АЦП на ключе"},
    {StringId::kLogAmplifierAdc, "АЦП на усил."},
    {StringId::kLogHeaterTemperature, "T нагревателя"},
    {StringId::kExpectNumber, "Введите число, например 12,5"},
    {StringId::kExpectWholeNumber, "Введите целое число, например 15"},
    {StringId::kQuantityRange, "Допустимо от %s до %s"},
    {StringId::kQuantityChoices, "Допустимо: %s"},
    {StringId::kQuantityDecimals, "Допустимо знаков после запятой: %u"},
    {StringId::kQuantityExpectWhole, "Введите целое число."},
    {StringId::kQuantityExpectNumber, "Введите число."},
    {StringId::kQuantityLeadingZero, "Введите число без нулей впереди."},
    {StringId::kTerminalControlCharacter,
     "Команда не отправлена: в ней перевод строки или другой управляющий символ."},
    {StringId::kTerminalTooLong,
     "Команда не отправлена: длиннее %d байт (буква кириллицы занимает 2 байта)."},
    {StringId::kManufacturerNotSendable,
     "Производитель не записан: в названии запятая, перевод строки или другой управляющий "
     "символ."},
    {StringId::kWriteValuesWritten, "Значения записаны."},
    {StringId::kWriteClearRefused, "Журналы не очищены: прибор не принял команду очистки."},
    {StringId::kWriteLockNotConfirmed,
     "Блокировка записи не подтверждена: прибор, возможно, остался открытым для записи. "
     "Повторите запись или проверьте связь с прибором."},
    {StringId::kLoopPointLost,
     "Калибровка не выполнена: цикл с нагревом остановлен раньше, чем точка ушла в сенсор"},
    {StringId::kCalibrationRefused, "Калибровка не выполнена: сенсор ее не принял"},
    {StringId::kWriteRefused, "Сенсор не принял значение"},
    {StringId::kFactorySaveRefused, "Заводские настройки не сохранены: сенсор не принял команду"},
    {StringId::kFactoryLoadRefused, "Заводские настройки не загружены: сенсор не принял команду"},
    {StringId::kLogStartRefused, "Сенсор не принял запуск лога"},
    {StringId::kHistoryNotWritable, "История обслуживания не ведется: файл недоступен для записи"},
    {StringId::kHistoryCorrupt, "История обслуживания не ведется: файл поврежден"},
    {StringId::kHistoryFull, "История обслуживания не ведется: диск заполнен"},
    {StringId::kHistoryNewer,
     "История обслуживания открыта только для чтения: файл записан более новой версией"},
    {StringId::kHistoryNotIdentified,
     "Не записано в историю: прибор на этом соединении еще не опознан. Прочитайте его на "
     "странице «Параметры прибора» или «Измерения»"},
    {StringId::kHistorySerial, "Заводской номер"},
    {StringId::kHistoryLastSeen, "Последнее подключение"},
    {StringId::kHistoryChangeCount, "Изменений"},
    {StringId::kHistoryCalibrationCount, "Калибровок"},
    {StringId::kHistoryTime, "Дата/время"},
    {StringId::kHistoryChannel, "Канал"},
    {StringId::kHistoryItem, "Параметр"},
    {StringId::kHistoryOldNew, "Было → стало"},
    {StringId::kHistoryResult, "Результат"},
    {StringId::kHistoryPoint, "Точка"},
    {StringId::kHistoryValue, "Значение"},
    {StringId::kHistorySensor, "Сенсор"},
    {StringId::kHistoryJournalCounts, "Событий: %d\nИзмерений: %d\nУсреднений: %d"},
    {StringId::kReportTitle, "Отчёт"},
    {StringId::kReportCounts, "Приборов: %u, успешно: %u, с ошибками: %u."},
    {StringId::kReportSerial, "Серийный номер прибора"},
    {StringId::kReportSerialNotRead, "не прочитан"},
    {StringId::kReportResultOk, "Результат: все значения прочитаны такими, как нужно"},
    {StringId::kReportResultFailed, "Результат: есть расхождения или ошибки"},
    {StringId::kReportExitStatus, "код завершения"},
    {StringId::kReportLinkLost, "Прибор перестал отвечать во время записи"},
    {StringId::kReportColumnScope, "Где"},
    {StringId::kReportColumnItem, "Параметр"},
    {StringId::kReportColumnBefore, "Было"},
    {StringId::kReportColumnWanted, "Нужно"},
    {StringId::kReportColumnAfter, "Стало"},
    {StringId::kReportColumnStatus, "Состояние"},
    {StringId::kReportScopeDevice, "прибор"},
    {StringId::kReportScopeSensor, "сенсор %u"},
    {StringId::kReportStatusSame, "совпадает"},
    {StringId::kReportStatusWritten, "записано"},
    {StringId::kReportStatusWouldWrite, "будет записано"},
    {StringId::kReportStatusDiffers, "отличается"},
    {StringId::kReportStatusRefused, "отклонено"},
    {StringId::kReportStatusNotWritten, "не записано"},
    {StringId::kProfileFaultLine, "строка %u"},
    {StringId::kProfileFaultUnreadableLine,
     "строка не понята: ожидается [раздел], ключ=значение или комментарий"},
    {StringId::kProfileFaultUnknownSection, "неизвестный раздел"},
    {StringId::kProfileFaultRepeatedSection, "раздел повторяется (впервые в строке %u)"},
    {StringId::kProfileFaultKeyOutsideSection, "ключ вне раздела"},
    {StringId::kProfileFaultUnknownKey, "неизвестный ключ"},
    {StringId::kProfileFaultRepeatedKey, "ключ повторяется (впервые в строке %u)"},
    {StringId::kProfileFaultRangeWithoutAnalyte, "диапазон задан без газа (нет CasIndex)"},
    {StringId::kProfileFaultUnit, "единицы измерения не подходят для газа"},
    {StringId::kProfileFaultDisplayUnit, "единицы отображения не подходят для газа"},
    {StringId::kProfileFaultThreshold, "порог вне диапазона датчика"},
    {StringId::kProfileFaultManufacturer,
     "пустое название, запятая, управляющий символ или длиннее 64 байт"},
    {StringId::kProfileFaultEncoding, "файл с меткой UTF-8 содержит байты не в UTF-8"},
    {StringId::kProfileRefused, "Профиль не загружен, в файле ошибки:"},
    {StringId::kPacingFellBack, "Быстрый обмен не удался: обмен идет со стандартными паузами"},
    {StringId::kJournalReadInterrupted, "Чтение прервано: %'u из %'u"},
    {StringId::kJournalSavePartial,
     "Журнал прочитан не полностью (%'u из %'u). Сохранить прочитанную часть? "
     "Имя файла и его первая строка будут помечены как неполные."},
    {StringId::kAdapterGone, "отключен"},
    {StringId::kAdapterDenied, "нет доступа"},
    {StringId::kAdapterSerialNumber, "серийный номер %s"},
    {StringId::kAdapterDeniedAdvice,
     "Нет прав на открытие %s: его открывают члены группы %s. Добавьте себя в группу "
     "командой\n%s\nи войдите в систему заново."},
    {StringId::kAdapterGoneNote,
     "Адаптер %s отключен. Подключите его снова или выберите другой порт."},
    {StringId::kAdapterNoneFound, "Последовательные порты не найдены."},
    {StringId::kAdapterMissingAtStart,
     "Адаптер порта COM%s не подключен:\n%s\n(%s).\nПодключите его или выберите другой порт в "
     "окне «Настройка соединения»."},
    {StringId::kAdapterOwnerOnly,
     "Нет прав на открытие %s: его открывает только владелец. Попросите администратора дать "
     "доступ к порту."},
    {StringId::kRecordTitle, "Протокол калибровки"},
    {StringId::kRecordInstrument, "Прибор, заводской номер"},
    {StringId::kRecordVersion, "Версия прибора"},
    {StringId::kRecordChannel, "Канал"},
    {StringId::kRecordSensor, "Датчик (тип, номер)"},
    {StringId::kRecordAnalyte, "Определяемый компонент"},
    {StringId::kRecordRange, "Диапазон измерений"},
    {StringId::kRecordDate, "Дата и время калибровки"},
    {StringId::kRecordPoint, "Точка"},
    {StringId::kRecordReference, "Эталон"},
    {StringId::kRecordAsFound, "До калибровки"},
    {StringId::kRecordAsLeft, "После калибровки"},
    {StringId::kRecordDeviation, "Отклонение, % диапазона"},
    {StringId::kRecordVerdict, "Результат"},
    {StringId::kRecordPass, "годен"},
    {StringId::kRecordFail, "не годен"},
    {StringId::kRecordRefused, "датчик отказал"},
    {StringId::kRecordNotSettled, "не установилось"},
    {StringId::kRecordGas, "Поверочная газовая смесь"},
    {StringId::kRecordCylinder, "Баллон (номер, партия)"},
    {StringId::kRecordExpires, "Баллон годен до"},
    {StringId::kRecordExpired, "срок годности истек"},
    {StringId::kRecordTechnician, "Исполнитель"},
    {StringId::kRecordNextDue, "Следующая калибровка"},
    {StringId::kRecordUnknown, "не известно"},
    {StringId::kRecordSignature, "Подпись"},
    {StringId::kRecordTolerance, "Допуск, % диапазона"},
    {StringId::kRecordTime, "Время"},
    {StringId::kStabilityStable, "стабильно"},
    {StringId::kStabilityUnstable, "нестабильно"},
    {StringId::kStabilityWaiting, "ожидание показаний"},
    {StringId::kStabilityDrift, "дрейф"},
    {StringId::kStabilityPerMinute, "%/мин"},
    {StringId::kConfirmUnstable, "Показания еще не установились. Калибровать все равно?"},
    {StringId::kRecordSaveFailed, "Не удалось записать протокол, прежний файл не изменен:"},
    {StringId::kRecordNothing, "В истории нет калибровок этого канала для протокола"},
    {StringId::kGasBadDate, "Дата годности баллона: ожидается ДД.ММ.ГГГГ"},
    {StringId::kRecordLinkLost,
     "Ожидание установившихся показаний прервано: показания после калибровки не записаны"},
    {StringId::kRecordModel, "Модель прибора"},
    {StringId::kRecordModelName, "Тарвик-М"},
    {StringId::kRecordNumber, "Протокол №"},
    {StringId::kRecordPage, "стр. %u из %u"},
    {StringId::kRecordInTolerance, "в допуске"},
    {StringId::kRecordOutAdjusted, "вне допуска, отрегулирован"},
    {StringId::kRecordOutOfTolerance, "вне допуска"},
    {StringId::kRecordConclusion, "Заключение"},
    {StringId::kRecordWaiting, "ожидает показаний после калибровки"},
    {StringId::kRecordNotSet, "не задан"},
    {StringId::kRecordMaintenance, "Период обслуживания"},
    {StringId::kRecordCertificate, "Паспорт баллона"},
    {StringId::kRecordChamber, "Температура, влажность в камере"},
    {StringId::kRecordUnchecked, "не проверен"},
    {StringId::kRecordWarnings, "Подтвержденные предупреждения"},
    {StringId::kRecordFoundDeviation, "Отклонение до калибровки, % диапазона"},
    {StringId::kRecordFoundVerdict, "Оценка до калибровки"},
    {StringId::kRecordLeftVerdict, "Оценка после калибровки"},
    {StringId::kRecordRow, "№"},
    {StringId::kRecordReferences, "Датчики и эталоны"},
    {StringId::kRecordResults, "Результаты"},
    {StringId::kRecordCalibratedBy, "Калибровку выполнил"},
    {StringId::kRecordCheckedBy, "Протокол проверил"},
    {StringId::kRecordSignatureLine,
     "____________________ / ____________________ /  «___» __________ 20___ г."},
    {StringId::kRecordReasonRefused, "датчик отказал в точке"},
    {StringId::kRecordReasonOut, "вне допуска после калибровки в точке"},
    {StringId::kRecordReasonWaiting, "ожидает показаний после калибровки точка"},
    {StringId::kRecordReasonNoLeft, "нет показаний после калибровки в точке"},
    {StringId::kRecordReasonWarnings, "подтверждены предупреждения об эталоне в точке"},
    {StringId::kRecordReasonNothing, "нет точки концентрации с показаниями после калибровки"},
    {StringId::kReferenceExpired, "срок годности баллона истек"},
    {StringId::kReferenceOtherAnalyte, "компонент баллона не тот, что у канала"},
    {StringId::kReferenceOtherUnits, "единицы баллона не те, что у канала"},
    {StringId::kReferenceOtherValue,
     "значение эталона отличается от концентрации баллона больше допуска"},
    {StringId::kReferenceDoubt, "Эталон вызывает сомнения:"},
    {StringId::kReferenceGoOn, "Калибровать все равно? Предупреждения войдут в протокол."},
    {StringId::kResultWritten, "принято"},
    {StringId::kResultFailed, "отказ"},
    {StringId::kResultNotAttempted, "не выполнено"},
    {StringId::kStateInterrupted, "прервано"},
    {StringId::kRecordDays, "%d дн."},
    {StringId::kFileReadOnlyQuestion, "Файл только для чтения. Заменить его?"},
    {StringId::kFileWrittenInPlace,
     "В папку нельзя записать новый файл: файл перезаписан на месте, без промежуточной копии."},
    {StringId::kLoopFileStopped, "Запись точек в файл остановлена."},
    {StringId::kReportWhen, "Дата и время (UTC)"},
    {StringId::kReportVersion, "Версия программы"},
    {StringId::kReportUser, "Пользователь"},
    {StringId::kReportPacing, "Обмен"},
    {StringId::kReportPacingStandard, "со стандартными паузами"},
    {StringId::kReportPacingFast, "быстрый"},
    {StringId::kReportDryRunTitle, "Пробный прогон, ничего не записано"},
    {StringId::kReportDryRunCounts, "Приборов: %u, прочитано: %u, не прочитано: %u."},
    {StringId::kReportDryRunWrites, "Будет записано значений: %u"},
    {StringId::kReportStatusNotRead, "не прочитано"},
    {StringId::kReportStatusAnswerLost, "записано (ответ потерян)"},
    {StringId::kReportStatusNotInProfile, "нет в профиле"},
    {StringId::kReportNotFinished, "Не выполнено"},
    {StringId::kPreviewIntro, "Запись изменит:"},
    {StringId::kPreviewIdentity, "Идентификация (серийный номер, даты, адрес, скорость обмена):"},
    {StringId::kPreviewClearJournals,
     "Журналы событий, измерений и усреднений прибора будут очищены."},
    {StringId::kPreviewThresholds, "Пороги тревоги снимаются или ослабляются:"},
    {StringId::kPreviewOthers, "Другие параметры:"},
    {StringId::kPreviewQuestion, "Записать?"},
    {StringId::kPreviewFromDefaults,
     "Значения для записи - значения программы по умолчанию: они не прочитаны из прибора и не "
     "загружены из профиля."},
    {StringId::kPreviewNotRead, "не прочитано"},
    {StringId::kPreviewChannel, "Канал"},
    {StringId::kPreviewLelFactor, "Коэффициент НКПР"},
    {StringId::kAccessCodeNotSendable,
     "Пароль не может содержать запятую или управляющие символы: он передается одним полем "
     "команды. Пароли не изменены."},
};

// Compares each row with the one before it. Being constexpr, it runs inside the static_assert
// below, so a misplaced row stops the build instead of making a lookup miss at run time.
constexpr bool SortedById() {
    // Starts at 1 because each step looks back at i - 1. A table of one row has no pair to compare
    // and counts as sorted.
    for (size_t i = 1; i < std::size(kEntries); ++i) {
        // The comparison is >= and not >, so equal ids fail as well. With ids 5, 7, 7 the pair (7,
        // 7) returns false. If duplicates were let through, the search would stop at the first of
        // them and the second text could never be shown.
        if (kEntries[i - 1].id >= kEntries[i].id) {
            return false;
        }
    }
    return true;
}
// The binary search in StringText relies on this. In an unsorted table it could discard the half
// that holds the id and report a present text as absent, and only for some ids, which is hard to
// notice by testing.
static_assert(SortedById(), "string table entries must be sorted by unique id");

}  // namespace

// Returns a view into the table's literals, so the result costs no allocation and stays valid for
// the whole run. The text is the raw pattern: placeholders such as %u are still in it, and
// FillText is what replaces them. An id that has no row gives an empty view, which a caller cannot
// tell from a row whose text is empty.
std::string_view StringText(StringId id) {
    // Finds the first row whose id is not less than the wanted one. The comparator takes a row on
    // the left and a bare id on the right, the order in which lower_bound passes them, so no dummy
    // Entry has to be built for the search. The number of comparisons grows with the logarithm of
    // the table size.
    const auto* it = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,
                                      [](const Entry& e, StringId key) { return e.id < key; });
    // lower_bound gives an insertion point, not a match, so both tests are needed. For an id above
    // the last row it returns the end, which must not be dereferenced, hence that test comes
    // first. For an id that falls in a gap it returns the next larger row: with rows 10 and 12, a
    // search for 11 lands on 12, and the second test rejects it.
    if (it == std::end(kEntries) || it->id != id) {
        // The default view has length zero and a null data() pointer, unlike a found text, whose
        // data() points into a literal. Code that uses the result should go by size(), as FillText
        // does, and not hand data() to a function that expects a C string.
        return {};
    }
    return it->text;
}

namespace {

// Digits of a number of more than four in groups of three, spaced as Russian texts write
// them ("15 999", but "2999").
std::string Grouped(std::string_view digits) {
    // The longest run of digits left unspaced, not the group size, which is the 3 further down.
    // Expects a plain integer, optionally with a leading minus: groups are counted from the end of
    // the text, so a decimal point or trailing letters would shift them.
    constexpr size_t kUngroupedDigits = 4;
    // One when the text starts with a minus, otherwise zero. It serves both as the number of
    // characters to leave out of the digit count and as the index of the first digit. The empty()
    // test has to come first, because front() on an empty view is undefined.
    const size_t sign = !digits.empty() && digits.front() == '-' ? 1 : 0;
    // The minus does not count as a digit: "-2999" has five characters but four digits and stays
    // as it is. The unsigned subtraction cannot wrap, since sign is 1 only when there is at least
    // one character. Empty text also leaves here, unchanged.
    if (digits.size() - sign <= kUngroupedDigits) {
        return std::string(digits);
    }
    // Copies the minus, or nothing when sign is 0, so that the loop below deals with digits alone.
    std::string text(digits.substr(0, sign));
    // Walks from the most significant digit to the least and puts the separator in before the
    // digit that opens a new group, so the text is built in one pass without inserting into the
    // middle.
    for (size_t at = sign; at < digits.size(); ++at) {
        // digits.size() - at is the number of digits still to write, this one included, and a
        // group opens when it is a multiple of three. For "15999" that happens at index 2, with
        // three digits left, giving "15 999"; for "1234567" at indexes 1 and 4, giving "1 234
        // 567". The at > sign test stops a space before the first digit: "123456" has six left at
        // index 0, and "-123456" would otherwise become "- 123 456".
        if (at > sign && (digits.size() - at) % 3 == 0) {
            text += ' ';
        }
        text += digits[at];
    }
    return text;
}

// kind is the placeholder's letter; grouped, for "%'u" and "%'d", spaces its digits.
void AppendArgument(std::string& text, char kind, bool grouped, const TextArgument& argument) {
    // Big enough for the longest output of the branches below. A 64-bit integer needs at most 20
    // characters with its sign. The largest float in fixed notation has 39 digits before the
    // point, so with the point, six decimals and a minus it takes 47. Another numeric type, double
    // above all, would need this size worked out again.
    char buffer[64];
    // Set by whichever numeric branch runs. The other two branches return, so the code after the
    // chain does not see this initial value, whose null ptr would not make a valid range with
    // buffer.
    std::to_chars_result result{};
    // The letter and the type held by the argument must agree, or the branch is passed over. The
    // letters u and d are interchangeable here: the held type decides how the number is read, so a
    // negative int64_t keeps its minus even under %u. Testing holds_alternative first also means
    // std::get cannot throw.
    if ((kind == 'u' || kind == 'd') && std::holds_alternative<uint32_t>(argument)) {
        // to_chars ignores the locale, so the system's settings cannot add separators of their own
        // to the digits that Grouped counts.
        result = std::to_chars(buffer, std::end(buffer), std::get<uint32_t>(argument));
    } else if ((kind == 'u' || kind == 'd') && std::holds_alternative<int64_t>(argument)) {
        result = std::to_chars(buffer, std::end(buffer), std::get<int64_t>(argument));
    } else if (kind == 'f' && std::holds_alternative<float>(argument)) {
        // Six decimals, as printf gives for a plain %f: 12.5 is written as "12.500000". The
        // decimal mark is a point whatever the locale, although the texts around it are Russian.
        // Widening float to double is exact, so it does not change the value being rounded.
        result = std::to_chars(buffer, std::end(buffer), double{std::get<float>(argument)},
                               std::chars_format::fixed, 6);
    } else if (kind == 's' && std::holds_alternative<std::string_view>(argument)) {
        // The characters are copied into text at once, so the caller's string has to live only
        // until the call ends. The copy is literal: a % inside the argument is not read as a
        // placeholder, because FillText scans the pattern and not its own output.
        text += std::get<std::string_view>(argument);
        // Leaves before the numeric tail below, since nothing was written to buffer. The grouped
        // flag therefore has no effect on strings.
        return;
    } else {
        // A letter other than u, d, f or s, or an argument of a type that does not fit it, adds
        // nothing and raises no error. A string given to %u, for example, leaves a gap in the
        // sentence while the text around it stays whole. FillText has already moved past the
        // argument by then, so later placeholders keep their own values.
        return;
    }
    // to_chars writes no terminating zero, so the end of the number is known only from result.ptr.
    // If it reports an error the contents of buffer are unspecified, and the range is made empty
    // so that none of them reach the text.
    const std::string_view written(buffer, result.ec == std::errc() ? result.ptr : buffer);
    // Both arms must yield std::string for the conditional to have one type, which is why the
    // plain case is converted explicitly.
    text += grouped ? Grouped(written) : std::string(written);
}

}  // namespace

// Gives owned copies for code that needs std::string objects and not views. Result i belongs to
// ids[i]: order is kept, a repeated id is repeated, and an id without a row becomes an empty
// string instead of being dropped, so indexes into both lists stay matched. Patterns are copied
// unfilled. An empty span gives an empty vector.
std::vector<std::string> StringTexts(std::span<const StringId> ids) {
    std::vector<std::string> texts;
    // The final size is known, so the vector allocates its storage once and the strings are not
    // moved while it is being filled.
    texts.reserve(ids.size());
    for (const StringId id : ids) {
        // emplace_back is needed because std::string's constructor from a string_view is explicit;
        // push_back with the view would not compile.
        texts.emplace_back(StringText(id));
    }
    return texts;
}

// Replaces the placeholders from left to right, each taking the next argument. For kBatteryCharge,
// "заряд %u%%", and the argument 85 the result is "заряд 85%". The number of arguments is not
// checked: spare ones are ignored, and placeholders beyond the last one vanish from the text.
// Changing the order of placeholders in a table text therefore means changing the order of
// arguments in its callers, as there are no numbered placeholders.
std::string FillText(StringId id, std::initializer_list<TextArgument> arguments) {
    // The view points into the constant table, so it stays valid through the loop. For an id
    // without a row it is empty, the loop does not run, and the result is an empty string whatever
    // the arguments.
    const std::string_view format = StringText(id);
    std::string text;
    // The next argument not yet used. It moves forward only when a placeholder takes a value, so
    // ordinary characters and %% do not disturb the pairing.
    const auto* next = arguments.begin();
    // Goes byte by byte, and the body itself moves at further over a placeholder, so on each turn
    // at stands on the first byte not yet handled. This works for Cyrillic in UTF-8 because the
    // bytes of a multi-byte letter are all 0x80 or above and cannot be mistaken for a % sign.
    for (size_t at = 0; at < format.size(); ++at) {
        // A % as the very last byte has no letter after it and is copied as an ordinary character.
        // This test also makes the format[++at] in the next branch stay within the text.
        if (format[at] != '%' || at + 1 == format.size()) {
            // Copying single bytes keeps multi-byte letters whole, since their bytes arrive in
            // order with nothing put between them.
            text += format[at];
        } else if (format[++at] == '%') {
            // The increment in the condition has already moved at to the second %, so the pair
            // yields one sign and takes no argument.
            text += '%';
        } else {
            // At this point at is on the character after the %. An apostrophe there is a flag only
            // if another character follows to serve as the letter. With it,
            // kJournalReadInterrupted filled with 1200 and 15999 ends in "1200 из 15 999": both
            // numbers ask for grouping, but the first has just four digits.
            const bool grouped = format[at] == '\'' && at + 1 < format.size();
            // Steps over the apostrophe so that format[at] is the letter in both forms, %u and
            // %'u. The placeholder is exactly one character long from here: widths and precisions
            // are not parsed, and whatever follows the letter is copied as ordinary text.
            at += grouped ? 1 : 0;
            // Guards against reading past the end of the list. The placeholder has already been
            // skipped by now, so with no argument left it disappears and its % and letter are not
            // shown to the user.
            if (next != arguments.end()) {
                // The argument is used up even when AppendArgument writes nothing for it, so one
                // mismatched value costs its own place and does not shift the values after it.
                AppendArgument(text, format[at], grouped, *next++);
            }
        }
    }
    return text;
}
